import {
  monitorOverviewPath,
  zonedParts,
  type GateTapeItem,
  type HomeFeedEntry,
  type MetricsSummary,
  type MonitorRecord,
  type SourcePreview,
} from '@/monitorModel';

/** One monitor as the home page shows it. */
export interface HomeMonitor {
  id: string;
  title: string;
  link: string;
  newLast24h: number;
  heatIndex: number | null;
  sourceCount: number;
  ready: boolean;
  publicReportSlug: string;
  publicReportGeneratedAt: string | null;
}

function finiteOr<T>(value: unknown, fallback: T): number | T {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** Monitors whose creation failed are left out; the rest by new items of the last 24 h, busiest first. */
export function visibleMonitors(monitors: readonly MonitorRecord[]): HomeMonitor[] {
  return monitors
    .filter((monitor) => monitor.createStatus !== 'failed')
    .map((monitor) => ({
      id: monitor.id,
      title: monitor.title,
      link: monitorOverviewPath(monitor.id),
      newLast24h: finiteOr(monitor.metrics?.newLast24h, 0),
      heatIndex: finiteOr(monitor.metrics?.heatIndex, null),
      sourceCount: Array.isArray(monitor.sourceIds) ? monitor.sourceIds.length : 0,
      ready: monitor.createStatus !== 'processing',
      publicReportSlug: typeof monitor.publicReportSlug === 'string' ? monitor.publicReportSlug : '',
      publicReportGeneratedAt: monitor.publicReportGeneratedAt ?? null,
    }))
    .sort((a, b) => b.newLast24h - a.newLast24h);
}

export interface BoardCounters {
  monitors: number;
  judged: number;
  filtered: number;
}

export function boardCounters(monitors: readonly HomeMonitor[] | null, summary: MetricsSummary | null): BoardCounters {
  const stats = summary?.gateStats;
  return {
    monitors: monitors?.length ?? 0,
    judged: finiteOr(stats?.total, 0),
    filtered: finiteOr(stats?.drop, 0),
  };
}

// Digit grouping of the system's own locale, whatever the interface language.
const grouping = new Intl.NumberFormat();

export function formatCount(value: number): string {
  return grouping.format(value);
}

// Ticker ---------------------------------------------------------------------------

export function tapeHeadline(item: Pick<GateTapeItem, 'id' | 'itemTitle' | 'title'>): string {
  const itemTitle = typeof item.itemTitle === 'string' ? item.itemTitle.trim() : '';
  if (itemTitle !== '') return itemTitle;
  const title = typeof item.title === 'string' ? item.title.trim() : '';
  return title !== '' ? title : `id:${item.id}`;
}

export interface TapeEntry {
  item: GateTapeItem;
  headline: string;
}

/** The same report judged for several monitors shows once, at its first place on the tape. */
export function dedupeTape(items: readonly GateTapeItem[]): TapeEntry[] {
  const seen = new Set<string>();
  const entries: TapeEntry[] = [];
  for (const item of items) {
    const headline = tapeHeadline(item);
    if (seen.has(headline)) continue;
    seen.add(headline);
    entries.push({ item, headline });
  }
  return entries;
}

export interface TickerRow<T> {
  entry: T;
  current: boolean;
}

const mod = (a: number, n: number) => ((a % n) + n) % n;

/** The rows shown at ticker position `position`: the current entry with its neighbours faded. */
export function tickerRows<T>(entries: readonly T[], position: number): TickerRow<T>[] {
  const n = entries.length;
  if (n === 0) return [];
  if (n === 1) return [{ entry: entries[0]!, current: true }];
  const r = mod(position, n);
  if (n === 2) {
    return [
      { entry: entries[r]!, current: true },
      { entry: entries[1 - r]!, current: false },
    ];
  }
  return [
    { entry: entries[mod(r - 1, n)]!, current: false },
    { entry: entries[r]!, current: true },
    { entry: entries[mod(r + 1, n)]!, current: false },
  ];
}

// Side column ------------------------------------------------------------------------

export interface HeatRow {
  monitor: HomeMonitor;
  heat: number;
  /** Bar width in percent. */
  width: number;
}

/** The three hottest monitors; a bar's scale is at least 10 so that low heat reads low. */
export function heatRows(monitors: readonly HomeMonitor[]): HeatRow[] {
  const top = monitors
    .filter((monitor): monitor is HomeMonitor & { heatIndex: number } => monitor.heatIndex !== null)
    .sort((a, b) => b.heatIndex - a.heatIndex)
    .slice(0, 3);
  const scale = Math.max(10, ...top.map((monitor) => monitor.heatIndex));
  return top.map((monitor) => ({
    monitor,
    heat: monitor.heatIndex,
    width: Math.max(8, (monitor.heatIndex / scale) * 100),
  }));
}

export function matrixRows(monitors: readonly HomeMonitor[]): HomeMonitor[] {
  return monitors.slice(0, 4);
}

// Clock --------------------------------------------------------------------------------

/** "HH:mm UTC+8" (or -5, +5.5) for a moment in a zone. */
export function clockLine(now: number, timeZone: string): string {
  const minute = Math.floor(now / 60_000) * 60_000;
  const p = zonedParts(minute, timeZone);
  const wall = Date.UTC(Number(p.year), Number(p.month) - 1, Number(p.day), Number(p.hour), Number(p.minute));
  const offsetHours = Math.round((wall - minute) / 60_000) / 60;
  const sign = offsetHours < 0 ? '-' : '+';
  const hours = Number(Math.abs(offsetHours).toFixed(2));
  return `${p.hour}:${p.minute} UTC${sign}${hours}`;
}

// Developments of the day ---------------------------------------------------------------

/** The time an entry sits at on the day's timeline. */
export function entryTime(entry: Pick<HomeFeedEntry, 'timelineAt' | 'occurredAt'>): string | null {
  const present = (value: string | null | undefined) =>
    typeof value === 'string' && value.trim() !== '' ? value : null;
  return present(entry.timelineAt) ?? present(entry.occurredAt);
}

export interface FeedSourceLine {
  shown: SourcePreview[];
  /** Display name of the first preview; empty when there is none. */
  name: string;
  more: number;
}

export function feedSourceLine(entry: Pick<HomeFeedEntry, 'sourcePreviews'>): FeedSourceLine {
  const previews = Array.isArray(entry.sourcePreviews) ? entry.sourcePreviews : [];
  const shown = previews.slice(0, 3);
  return { shown, name: (previews[0]?.displayName ?? '').trim(), more: previews.length - shown.length };
}
