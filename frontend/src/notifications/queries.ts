import { serviceMessage } from '@/api';
import { useCallback, useRef } from 'react';
import { queryOptions, useMutation, useQueryClient, type QueryClient } from '@/query';
import {
  deleteNotification,
  getNotification,
  markAllNotificationsRead,
  markNotificationRead,
  listNotifications,
  isUnread,
  type NotificationRecord,
  useNotificationUnreadStore,
} from '@/inbox';
import { notificationKeys } from './keys';

/** The centre's rows: the newest 50, with the service's total. */
export interface NotificationList {
  items: NotificationRecord[];
  total: number;
}

export const LIST_PAGE_SIZE = 50;

export function errorMessage(error: unknown, fallback: string): string {
  return serviceMessage(error) || fallback;
}

/**
 * The centre's list. Live events, reads and deletions write into its cache
 * rather than asking again, and it outlives the centre, so that a return
 * shows the old list at once while it is asked afresh. The client lives with
 * the signed-in frame, so the next session never sees this user's list.
 */
export function notificationListQuery(queryClient: QueryClient) {
  return queryOptions({
    queryKey: notificationKeys.list,
    queryFn: async (): Promise<NotificationList> => {
      try {
        const page = await listNotifications(1, LIST_PAGE_SIZE);
        // A read marked here before the service had it stays read.
        const cached = queryClient.getQueryData<NotificationList>(notificationKeys.list)?.items ?? [];
        const held = new Map(cached.map((item) => [item.id, item.readAt]));
        const items = (Array.isArray(page.items) ? page.items : []).map((item) => ({
          ...item,
          readAt: item.readAt ?? held.get(item.id) ?? null,
        }));
        return { items, total: typeof page.total === 'number' ? page.total : items.length };
      } finally {
        void useNotificationUnreadStore.getState().refresh();
      }
    },
    gcTime: Infinity,
  });
}

/**
 * One notification as the service has it. The centre's detail pane, the
 * detail page and the centre's live events all ask through it, so a record
 * fetched for an arriving event opens without another wait.
 */
export function notificationDetailQuery(id: string) {
  return queryOptions({
    queryKey: notificationKeys.detail(id),
    queryFn: () => getNotification(id),
    structuralSharing: (cached: unknown, fetched: unknown) =>
      keepLocalRead(cached as NotificationRecord | undefined, fetched as NotificationRecord),
  });
}

/** A read made here outlives an answer or a live event that still carries the service's older, unread state. */
export function keepLocalRead(local: NotificationRecord | undefined, incoming: NotificationRecord): NotificationRecord {
  return local && !isUnread(local) && isUnread(incoming) ? { ...incoming, readAt: local.readAt } : incoming;
}

function updateList(queryClient: QueryClient, change: (list: NotificationList) => NotificationList): void {
  queryClient.setQueryData<NotificationList>(notificationKeys.list, (cached) => cached && change(cached));
}

/** A record from a live event: a new row on top, or the fresher fields of a listed one. */
export function upsertListed(queryClient: QueryClient, record: NotificationRecord): void {
  queryClient.setQueryData<NotificationList>(notificationKeys.list, (cached = { items: [], total: 0 }) => {
    const at = cached.items.findIndex((item) => item.id === record.id);
    if (at < 0) return { items: [record, ...cached.items], total: cached.total + 1 };
    const items = [...cached.items];
    items[at] = keepLocalRead(items[at], { ...items[at]!, ...record });
    return { ...cached, items };
  });
}

/** A deleted notification leaves the list and the cache, so its address never shows it again before the failure. */
export function removeDeleted(queryClient: QueryClient, id: string): void {
  updateList(queryClient, (list) => ({
    items: list.items.filter((item) => item.id !== id),
    total: Math.max(0, list.total - 1),
  }));
  queryClient.removeQueries({ queryKey: notificationKeys.detail(id), exact: true });
}

/** Writes a read mark into the list and the cached records of `ids`; `null` means every one. */
export function markCachedRead(queryClient: QueryClient, ids: readonly string[] | null, readAt: string): void {
  const marked = (record: NotificationRecord) => isUnread(record) && (ids === null || ids.includes(record.id));
  updateList(queryClient, (list) => ({
    ...list,
    items: list.items.map((item) => (marked(item) ? { ...item, readAt } : item)),
  }));
  queryClient.setQueriesData<NotificationRecord>({ queryKey: notificationKeys.details }, (cached) =>
    cached && marked(cached) ? { ...cached, readAt } : cached,
  );
}

// The area's writes, each with what it changes in the cache and the unread
// count beside it. The screens keep their own error lines; the callbacks they
// give to `mutate` reach only the latest call of a screen still shown.

const refreshUnread = () => void useNotificationUnreadStore.getState().refresh();

/** Marks one notification read; the answer's time is the read's time here. */
export function useMarkReadMutation() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (id: string) => {
      await markNotificationRead(id);
      return new Date().toISOString();
    },
    onSuccess: (readAt, id) => {
      markCachedRead(queryClient, [id], readAt);
      refreshUnread();
    },
  });
}

export function useMarkAllReadMutation() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: markAllNotificationsRead,
    onSuccess: () => {
      markCachedRead(queryClient, null, new Date().toISOString());
      refreshUnread();
    },
  });
}

export function useDeleteNotificationMutation() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => deleteNotification(id),
    onSuccess: (_, id) => {
      removeDeleted(queryClient, id);
      refreshUnread();
    },
  });
}

interface ThreadRead {
  /** Every unread item of the thread, shown read at once. */
  unread: string[];
  /** The ones not asked yet, which the service is told of. */
  ids: string[];
}

/**
 * Reads the unread items of an opened thread: shown read and taken off the
 * count at once, each asked of the service once per screen (a failed one may
 * be asked again).
 */
export function useReadThread(): (unread: readonly string[]) => void {
  const queryClient = useQueryClient();
  const requested = useRef(new Set<string>());
  const { mutate } = useMutation({
    onMutate: ({ unread, ids }: ThreadRead) => {
      markCachedRead(queryClient, unread, new Date().toISOString());
      useNotificationUnreadStore.getState().applyDelta(-ids.length);
    },
    mutationFn: ({ ids }: ThreadRead) =>
      Promise.allSettled(
        ids.map((id) =>
          markNotificationRead(id).catch(() => {
            requested.current.delete(id);
          }),
        ),
      ),
    // A count fetched before the service had these reads would undo the step
    // above; asking again once they are in converges on the service's count.
    onSettled: refreshUnread,
  });
  return useCallback(
    (unread: readonly string[]) => {
      const ids = unread.filter((id) => !requested.current.has(id));
      if (ids.length === 0) return;
      for (const id of ids) requested.current.add(id);
      mutate({ unread: [...unread], ids });
    },
    [mutate],
  );
}
