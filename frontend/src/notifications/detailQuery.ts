import type { QueryClient } from '@/query';
import { getNotification } from './api';
import { notificationKeys } from './keys';
import { isUnread, type NotificationRecord } from './model';

/**
 * One notification as the service has it. The centre's detail pane, the
 * detail page and the centre's live events all ask through it, so a record
 * fetched for an arriving event opens without another wait.
 */
export function notificationDetailQuery(id: string) {
  return { queryKey: notificationKeys.detail(id), queryFn: () => getNotification(id) };
}

/** Writes a read mark into the cached records of `ids`; `null` means every cached record. */
export function markCachedRead(queryClient: QueryClient, ids: readonly string[] | null, readAt: string): void {
  queryClient.setQueriesData<NotificationRecord>({ queryKey: notificationKeys.details }, (cached) =>
    cached && isUnread(cached) && (ids === null || ids.includes(cached.id)) ? { ...cached, readAt } : cached,
  );
}
