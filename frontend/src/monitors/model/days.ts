import dayjs from 'dayjs';
import { resolveTimeZone, translate } from '@/i18n';

function millis(time: string | number | Date | null | undefined): number | null {
  if (time === null || time === undefined) return null;
  if (typeof time === 'string' && time.trim() === '') return null;
  const ms = time instanceof Date ? time.getTime() : typeof time === 'number' ? time : Date.parse(time);
  return Number.isFinite(ms) ? ms : null;
}

/** The calendar day ("YYYY-MM-DD") of a time in the viewer's zone, or null when unusable. */
export function dayKey(time: string | number | Date | null | undefined, timeZone: string): string | null {
  const ms = millis(time);
  return ms === null ? null : dayjs(ms).tz(resolveTimeZone(timeZone)).format('YYYY-MM-DD');
}

function previousDay(day: string): string {
  return dayjs.utc(day).subtract(1, 'day').format('YYYY-MM-DD');
}

/** "Today", "Yesterday", "M/D" in the current year, else "YYYY/M/D". */
export function dayLabel(day: string, timeZone: string, now: number = Date.now()): string {
  const zone = resolveTimeZone(timeZone);
  const today = dayjs(now).tz(zone).format('YYYY-MM-DD');
  if (day === today) return translate('monitors.narrativeDayToday');
  if (day === previousDay(today)) return translate('monitors.narrativeDayYesterday');
  const noon = dayjs.tz(`${day} 12:00`, zone);
  if (!noon.isValid()) return '';
  return noon.format(day.slice(0, 4) === today.slice(0, 4) ? 'M/D' : 'YYYY/M/D');
}

export interface DayGroup<T> {
  /** The calendar day, or '' for entries without a usable time. */
  day: string;
  label: string;
  items: T[];
}

/** Groups in the order of each group's first entry in the answer. */
export function groupByDay<T>(
  items: readonly T[],
  timeOf: (item: T) => string | number | Date | null | undefined,
  timeZone: string,
  now: number = Date.now(),
): DayGroup<T>[] {
  const groups = new Map<string, DayGroup<T>>();
  for (const item of items) {
    const day = dayKey(timeOf(item), timeZone) ?? '';
    let group = groups.get(day);
    if (!group) {
      group = { day, label: day === '' ? '' : dayLabel(day, timeZone, now), items: [] };
      groups.set(day, group);
    }
    group.items.push(item);
  }
  return [...groups.values()];
}
