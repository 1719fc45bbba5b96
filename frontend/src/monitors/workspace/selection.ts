import type { MonitorRecord } from '@/monitorModel';

/** Next or previous monitor with wrap-around, counting from the first position when the current one is unknown. */
export function stepMonitor(
  list: readonly MonitorRecord[],
  currentId: string | null | undefined,
  step: 1 | -1,
): MonitorRecord | undefined {
  if (list.length === 0) return undefined;
  const found = list.findIndex((monitor) => monitor.id === currentId);
  const from = found < 0 ? 0 : found;
  return list[(from + step + list.length) % list.length];
}

/** The id below /app/monitors/<id>/…, or null on the overview. */
export function routeMonitorId(pathname: string): string | null {
  const match = /^\/app\/monitors\/([^/]+)(?:\/|$)/.exec(pathname);
  const segment = match?.[1];
  if (!segment || segment === 'manage') return null;
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

export function shownMonitors(rows: readonly MonitorRecord[] | undefined): MonitorRecord[] {
  return (rows ?? []).filter((row) => row.createStatus !== 'failed');
}
