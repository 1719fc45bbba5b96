// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { NotificationRecord } from '@/inbox';
import { buildGroups, buildThreads, filterItems, headerUnread, pinnedIds, rowItem } from './threads';
import { notificationRecord } from '@/test-fixtures';

function note(id: string, fields: Partial<NotificationRecord> = {}): NotificationRecord {
  return notificationRecord(id, { title: `T${id}`, body: '', monitorId: 'm1', monitorTitle: 'Ports', ...fields });
}

const ids = (list: Array<{ id: string }>) => list.map((item) => item.id);

describe('threads', () => {
  const items = [
    note('a1', { developmentId: ' d1 ', createdAt: '2026-01-01T10:00:00Z' }),
    note('b', { createdAt: '2026-01-01T11:00:00Z' }),
    note('a2', { developmentId: 'd1', createdAt: '2026-01-01T12:00:00Z', readAt: null }),
    note('c', { createdAt: 'not a time' }),
    note('e', { createdAt: '2026-01-01T11:00:00Z', monitorId: 'm2', monitorTitle: ' Grain ' }),
  ];

  it('forms one thread per development and one per loose notification, newest first, stable on ties', () => {
    const threads = buildThreads(items);
    expect(threads.map((t) => [t.key, ids(t.items)])).toEqual([
      ['d1', ['a2', 'a1']],
      ['n:b', ['b']],
      ['n:e', ['e']],
      ['n:c', ['c']],
    ]);
    // The row is unread while any item is, showing the newer one.
    expect(rowItem(threads[0]!)).toMatchObject({ id: 'a2', readAt: null });
    expect(headerUnread(items)).toBe(1);
  });

  it('keeps the selected thread visible under every filter, and only it', () => {
    const withKinds = [
      ...items,
      note('u', { notificationKind: 'monitor_update', developmentEvent: 'updated', readAt: null }),
      note('up', { developmentEvent: 'updated', readAt: null }),
    ];
    const threads = buildThreads(withKinds);
    expect(ids(filterItems(withKinds, 'unread', 'all', new Set()))).toEqual(['a2', 'u', 'up']);
    expect(ids(filterItems(withKinds, 'all', 'updated', new Set()))).toEqual(['up']);
    expect(ids(filterItems(withKinds, 'all', 'created', new Set()))).not.toContain('u');
    const pinned = pinnedIds(threads, 'a2');
    expect([...pinned].sort()).toEqual(['a1', 'a2']);
    expect(ids(filterItems(withKinds, 'unread', 'updated', pinned))).toEqual(['a1', 'a2', 'up']);
    expect([...pinnedIds(threads, 'gone')]).toEqual(['gone']);
    expect(pinnedIds(threads, null).size).toBe(0);
  });

  it('groups threads by monitor, newest group first, counting unread threads', () => {
    const list = [
      ...items,
      note('a3', { developmentId: 'd1', createdAt: '2026-01-01T09:00:00Z', readAt: null }),
      note('x', { monitorId: '', monitorTitle: '', title: ' Loose ', createdAt: '2025-12-31T00:00:00Z' }),
    ];
    const groups = buildGroups(buildThreads(list));
    expect(groups.map((g) => [g.monitorId, g.monitorTitle, g.threads.length, g.unreadCount])).toEqual([
      ['m1', 'Ports', 3, 1],
      ['m2', 'Grain', 1, 0],
      ['_', 'Loose', 1, 0],
    ]);
  });
});
