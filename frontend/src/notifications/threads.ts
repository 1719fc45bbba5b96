// How the centre arranges notifications: threads per development, the ids kept
// visible around the selection, the filters and the groups per monitor.
import { eventKind, isUnread, type NotificationRecord } from '@/inbox';

export type ReadFilter = 'all' | 'unread';
export type TypeFilter = 'all' | 'created' | 'updated';

export interface NotificationThread {
  key: string;
  latest: NotificationRecord;
  items: NotificationRecord[];
}

export interface MonitorGroup {
  monitorId: string;
  monitorTitle: string;
  threads: NotificationThread[];
  unreadCount: number;
}

function timeOf(record: NotificationRecord): number {
  const ms = Date.parse(record.createdAt);
  return Number.isFinite(ms) ? ms : 0;
}

export function threadKey(record: NotificationRecord): string {
  const development = typeof record.developmentId === 'string' ? record.developmentId.trim() : '';
  return development || `n:${record.id}`;
}

/** Threads newest first; within a thread the items newest first. Both sorts are stable. */
export function buildThreads(items: readonly NotificationRecord[]): NotificationThread[] {
  const byKey = new Map<string, NotificationRecord[]>();
  for (const item of items) {
    const key = threadKey(item);
    const list = byKey.get(key);
    if (list) list.push(item);
    else byKey.set(key, [item]);
  }
  const threads = [...byKey].map(([key, list]) => {
    const sorted = [...list].sort((a, b) => timeOf(b) - timeOf(a));
    return { key, latest: sorted[0]!, items: sorted };
  });
  return threads.sort((a, b) => timeOf(b.latest) - timeOf(a.latest));
}

/** The ids kept visible whatever the filters: the selected notification's whole thread. */
export function pinnedIds(threads: readonly NotificationThread[], selectedId: string | null): Set<string> {
  if (!selectedId) return new Set();
  const thread = threads.find((t) => t.items.some((item) => item.id === selectedId));
  return new Set(thread ? thread.items.map((item) => item.id) : [selectedId]);
}

export function filterItems(
  items: readonly NotificationRecord[],
  readFilter: ReadFilter,
  typeFilter: TypeFilter,
  pinned: ReadonlySet<string>,
): NotificationRecord[] {
  return items.filter((item) => {
    if (pinned.has(item.id)) return true;
    if (readFilter === 'unread' && !isUnread(item)) return false;
    return typeFilter === 'all' || eventKind(item) === typeFilter;
  });
}

export function threadIsUnread(thread: NotificationThread): boolean {
  return thread.items.some(isUnread);
}

/** The row shows the latest item, read only when the whole thread is. */
export function rowItem(thread: NotificationThread): NotificationRecord {
  return threadIsUnread(thread) ? { ...thread.latest, readAt: null } : thread.latest;
}

export function buildGroups(threads: readonly NotificationThread[]): MonitorGroup[] {
  const byKey = new Map<string, NotificationThread[]>();
  for (const thread of threads) {
    const key = thread.latest.monitorId || '_';
    const list = byKey.get(key);
    if (list) list.push(thread);
    else byKey.set(key, [thread]);
  }
  const groups = [...byKey].map(([monitorId, list]) => {
    const first = list[0]!.latest;
    return {
      monitorId,
      monitorTitle: (first.monitorTitle ?? '').trim() || (first.title ?? '').trim(),
      threads: list,
      unreadCount: list.filter(threadIsUnread).length,
    };
  });
  return groups.sort((a, b) => timeOf(b.threads[0]!.latest) - timeOf(a.threads[0]!.latest));
}

/** The loaded items without `readAt`: the header's number, not the service's count. */
export function headerUnread(items: readonly NotificationRecord[]): number {
  return items.filter(isUnread).length;
}
