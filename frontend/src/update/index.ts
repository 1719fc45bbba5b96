export { clientUpdateStore, useClientUpdate, type ClientUpdateStoreState } from './clientUpdateStore';
export { ClientUpdateDialog } from './ClientUpdateDialog';
