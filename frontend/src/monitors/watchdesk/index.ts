// The Watchdesk: where the user's monitors are created, listed, configured and removed, beside the official catalogue.
export { WatchdeskPage } from './WatchdeskPage';
export { useWatchdeskList, watchdeskListQueryOptions } from './queries';
export { watchdeskRows, rowChip, rowActivity } from './rows';
