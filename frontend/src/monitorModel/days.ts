import { resolveTimeZone, translate } from '@/i18n';

type TimeValue = string | number | Date | null | undefined;

function millis(time: TimeValue): number | null {
  if (time === null || time === undefined) return null;
  if (typeof time === 'string' && time.trim() === '') return null;
  const ms = time instanceof Date ? time.getTime() : typeof time === 'number' ? time : Date.parse(time);
  return Number.isFinite(ms) ? ms : null;
}

// Long lists reduce every row's times to days and clock times in the viewer's zone.
// A zoned date library call costs about a millisecond each, which adds up to long
// tasks on a 50-row list; one cached Intl formatter per zone is fifty times cheaper.
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterFor(zone: string): Intl.DateTimeFormat {
  let formatter = formatters.get(zone);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      hourCycle: 'h23',
    });
    formatters.set(zone, formatter);
  }
  return formatter;
}

export interface ZonedParts {
  year: string;
  month: string;
  day: string;
  hour: string;
  minute: string;
}

export function zonedParts(ms: number, timeZone: string): ZonedParts {
  const parts: Record<string, string> = {};
  for (const part of formatterFor(resolveTimeZone(timeZone)).formatToParts(ms)) parts[part.type] = part.value;
  return {
    year: parts.year ?? '0000',
    month: parts.month ?? '01',
    day: parts.day ?? '01',
    // Some engines write midnight as 24 even with a 23-hour cycle.
    hour: parts.hour === '24' ? '00' : (parts.hour ?? '00'),
    minute: parts.minute ?? '00',
  };
}

/** The calendar day ("YYYY-MM-DD") of a time in the viewer's zone, or null when unusable. */
export function dayKey(time: TimeValue, timeZone: string): string | null {
  const ms = millis(time);
  if (ms === null) return null;
  const p = zonedParts(ms, timeZone);
  return `${p.year}-${p.month}-${p.day}`;
}

/** "HH:mm" of a time in the viewer's zone, or null when unusable. */
export function zonedClock(time: TimeValue, timeZone: string): string | null {
  const ms = millis(time);
  if (ms === null) return null;
  const p = zonedParts(ms, timeZone);
  return `${p.hour}:${p.minute}`;
}

function previousDay(day: string): string {
  const date = new Date(`${day}T12:00:00Z`);
  date.setUTCDate(date.getUTCDate() - 1);
  return date.toISOString().slice(0, 10);
}

/** "Today", "Yesterday", "M/D" in the current year, else "YYYY/M/D". */
export function dayLabel(day: string, timeZone: string, now: number = Date.now()): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) return '';
  const today = dayKey(now, timeZone)!;
  if (day === today) return translate('monitors.narrativeDayToday');
  if (day === previousDay(today)) return translate('monitors.narrativeDayYesterday');
  const [, year, month, date] = match;
  const short = `${Number(month)}/${Number(date)}`;
  return year === today.slice(0, 4) ? short : `${year}/${short}`;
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
  timeOf: (item: T) => TimeValue,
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
