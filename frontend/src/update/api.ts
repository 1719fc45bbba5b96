import { serviceClient } from '@/api';
import type { ClientUpdateInfo } from './policy';

/** What the service offers to a client of this platform and version. */
export const fetchClientUpdate = (platform: string, version: string) =>
  serviceClient.get<ClientUpdateInfo>('/app/client-update', { params: { platform, version } });
