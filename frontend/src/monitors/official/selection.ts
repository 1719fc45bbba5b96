import type { OfficialMonitorEntry } from '@/monitorModel';

/** How many official monitors the catalogue and the picker show at once. */
export const OFFICIAL_WINDOW_SIZE = 8;

/**
 * The entries shown from `offset`: every entry when they fit in one window,
 * otherwise a full window that wraps around the end of the list, so that every
 * "Show another set" fills the window again.
 */
export function officialWindow<T>(entries: readonly T[], offset: number, size = OFFICIAL_WINDOW_SIZE): T[] {
  if (entries.length <= size) return [...entries];
  const start = ((Math.trunc(offset) % entries.length) + entries.length) % entries.length;
  return Array.from({ length: size }, (_, i) => entries[(start + i) % entries.length]!);
}

/** "Show another set" is offered only when the entries do not fit in one window. */
export function canShuffle(total: number, size = OFFICIAL_WINDOW_SIZE): boolean {
  return total > size;
}

/** The picker starts with the first two topics chosen, or fewer when there are fewer. */
export function initialSelection(entries: readonly Pick<OfficialMonitorEntry, 'id'>[]): Set<string> {
  return new Set(entries.slice(0, 2).map((entry) => entry.id));
}

/** A new set with `id` added or removed; choices outside the shown window are kept. */
export function toggleSelection(selected: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(selected);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

/** The chosen ids in the service's catalogue order, whatever order they were clicked in. */
export function selectedInOrder(
  entries: readonly Pick<OfficialMonitorEntry, 'id'>[],
  selected: ReadonlySet<string>,
): string[] {
  return entries.filter((entry) => selected.has(entry.id)).map((entry) => entry.id);
}
