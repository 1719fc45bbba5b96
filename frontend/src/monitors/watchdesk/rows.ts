import type { MonitorRecord } from '@/monitorModel';

function millis(value: string | null | undefined): number {
  if (typeof value !== 'string' || value === '') return Number.NEGATIVE_INFINITY;
  const ms = Date.parse(value);
  return Number.isNaN(ms) ? Number.NEGATIVE_INFINITY : ms;
}

/**
 * When the monitor joined the user's list: a subscription counts from the day
 * the user subscribed, not from when the shared monitor was created.
 */
export function joinedAt(monitor: Pick<MonitorRecord, 'subscribedAt' | 'createdAt'>): number {
  const subscribed = millis(monitor.subscribedAt);
  return subscribed !== Number.NEGATIVE_INFINITY ? subscribed : millis(monitor.createdAt);
}

/** Every monitor of the list, failed ones included, newest first; ties keep the service's order. */
export function watchdeskRows(monitors: readonly MonitorRecord[]): MonitorRecord[] {
  return monitors
    .map((monitor, index) => ({ monitor, index, at: joinedAt(monitor) }))
    .sort((a, b) => (a.at === b.at ? a.index - b.index : a.at < b.at ? 1 : -1))
    .map(({ monitor }) => monitor);
}

export type RowChip = { kind: 'official' } | { kind: 'fresh'; count: number } | { kind: 'sources'; count: number };

export function sourceCount(monitor: Pick<MonitorRecord, 'sourceIds'>): number {
  return Array.isArray(monitor.sourceIds) ? monitor.sourceIds.length : 0;
}

export function rowChip(monitor: Pick<MonitorRecord, 'isOfficial' | 'metrics' | 'sourceIds'>): RowChip {
  if (monitor.isOfficial === true) return { kind: 'official' };
  const fresh = Number(monitor.metrics?.newLast24h ?? 0);
  if (Number.isFinite(fresh) && fresh > 0) return { kind: 'fresh', count: fresh };
  return { kind: 'sources', count: sourceCount(monitor) };
}

/** The time shown under the title: the last activity seen, else the last change. */
export function rowActivity(monitor: Pick<MonitorRecord, 'metrics' | 'updatedAt'>): string | undefined {
  const activity = monitor.metrics?.lastActivityAt;
  if (typeof activity === 'string' && activity !== '') return activity;
  return typeof monitor.updatedAt === 'string' && monitor.updatedAt !== '' ? monitor.updatedAt : undefined;
}
