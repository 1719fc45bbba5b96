import { partsInZone, type ZonedParts } from './dateFormatters';
import { translate } from './engine';
import { resolveTimeZone } from './timeZone';

/** A time as the service and the screens hand it over. */
export type TimeInput = string | number | Date | null | undefined;

export interface DisplayTime {
  /** The text shown on the screen. */
  display: string;
  /** The absolute form, for a tooltip or a second line; empty when the time is unreadable. */
  absolute: string;
}

export interface DateTimeParts {
  date: string;
  time: string;
}

export const MISSING_TIME = '\u2014';

const MINUTE = 60_000;
const HOUR = 3_600_000;
const DAY = 86_400_000;
const THREE_DAYS = 259_200_000;
// The range of a Date: a number outside it is no time at all.
const LAST_MS = 8.64e15;

function toMillis(time: TimeInput): number | null {
  if (time === null || time === undefined) return null;
  let ms: number;
  if (typeof time === 'number') ms = time;
  else if (time instanceof Date) ms = time.getTime();
  else if (typeof time === 'string') {
    const text = time.trim();
    if (text === '') return null;
    ms = Date.parse(text);
  } else return null;
  return Number.isFinite(ms) && Math.abs(ms) <= LAST_MS ? ms : null;
}

/** The screens' date forms are all numeric, so they are written from one kept formatter per zone. */
function inZone(ms: number, timeZone: string): ZonedParts {
  return partsInZone(ms, resolveTimeZone(timeZone));
}

const isoDay = (p: ZonedParts) => `${p.year}-${p.month}-${p.day}`;
const clock = (p: ZonedParts) => `${p.hour}:${p.minute}`;
const monthDay = (p: ZonedParts) => `${Number(p.month)}/${Number(p.day)}`;

export function formatDate(time: TimeInput, timeZone: string): string {
  const ms = toMillis(time);
  return ms === null ? MISSING_TIME : isoDay(inZone(ms, timeZone));
}

export function formatStamp(time: TimeInput, timeZone: string): string {
  const ms = toMillis(time);
  if (ms === null) return MISSING_TIME;
  const p = inZone(ms, timeZone);
  return `${p.year}/${p.month}/${p.day} ${clock(p)}`;
}

/** "M/D" in the zone: the day of a date range, in the same form as the rows' dates. */
export function formatMonthDay(time: TimeInput, timeZone: string): string {
  const ms = toMillis(time);
  return ms === null ? MISSING_TIME : monthDay(inZone(ms, timeZone));
}

export function formatMonthDayTime(time: TimeInput, timeZone: string): string {
  const ms = toMillis(time);
  if (ms === null) return MISSING_TIME;
  const p = inZone(ms, timeZone);
  return `${monthDay(p)} ${clock(p)}`;
}

export function splitDateTime(time: TimeInput, timeZone: string): DateTimeParts | null {
  const ms = toMillis(time);
  if (ms === null) return null;
  const local = inZone(ms, timeZone);
  return { date: monthDay(local), time: clock(local) };
}

/** Relative up to three days, then the date; a future time shows its date. */
export function formatRelativeShort(time: TimeInput, timeZone: string): string {
  const ms = toMillis(time);
  if (ms === null) return MISSING_TIME;
  const age = Date.now() - ms;
  if (age < 0) return formatDate(ms, timeZone);
  const minutes = Math.floor(age / MINUTE);
  if (minutes < 1) return translate('datetime.justNow');
  if (minutes < 60) return translate('datetime.minutesAgo', { count: minutes });
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return translate('datetime.hoursAgo', { count: hours });
  if (age <= THREE_DAYS) return translate('datetime.daysAgo', { count: Math.max(1, Math.floor(hours / 24)) });
  return formatDate(ms, timeZone);
}

// From 45 minutes on, "1 h ago" reads closer to the truth than a large minute count.
function minutesOrAnHour(age: number): string {
  const minutes = Math.floor(age / MINUTE);
  return minutes >= 45
    ? translate('datetime.hoursAgo', { count: 1 })
    : translate('datetime.minutesAgo', { count: minutes });
}

// Plain calendar arithmetic: stepping a zoned time back 24 h can land on the wrong day across DST.
function previousCalendarDay(day: string): string {
  const date = new Date(`${day}T12:00:00Z`);
  date.setUTCDate(date.getUTCDate() - 1);
  return date.toISOString().slice(0, 10);
}

/** Counts within today, names yesterday, otherwise "MM-DD HH:mm" — all by calendar day in the zone. */
export function formatDayAware(time: TimeInput, timeZone: string): DisplayTime {
  const ms = toMillis(time);
  if (ms === null) return { display: MISSING_TIME, absolute: '' };
  const zone = resolveTimeZone(timeZone);
  const local = inZone(ms, zone);
  const absolute = `${local.month}-${local.day} ${clock(local)}`;
  const now = Date.now();
  const age = now - ms;
  if (age < -MINUTE) return { display: absolute, absolute };
  const day = isoDay(local);
  const today = isoDay(inZone(now, zone));
  if (day === today) {
    if (age < MINUTE) return { display: translate('datetime.justNow'), absolute };
    if (age < HOUR) return { display: minutesOrAnHour(age), absolute };
    return { display: translate('datetime.hoursAgo', { count: Math.floor(age / HOUR) }), absolute };
  }
  if (day === previousCalendarDay(today)) {
    return { display: translate('datetime.yesterday', { time: clock(local) }), absolute };
  }
  return { display: absolute, absolute };
}

/** Relative up to seven days, with "M/D HH:mm" as the absolute form. */
export function formatRelativeWithStamp(time: TimeInput, timeZone: string): DisplayTime {
  const ms = toMillis(time);
  if (ms === null) return { display: translate('datetime.unknown'), absolute: '' };
  const absolute = formatMonthDayTime(ms, timeZone);
  const age = Date.now() - ms;
  if (age < 0) return { display: absolute, absolute };
  if (age < MINUTE) return { display: translate('datetime.justNow'), absolute };
  if (age < HOUR) return { display: minutesOrAnHour(age), absolute };
  if (age < DAY) return { display: translate('datetime.hoursAgo', { count: Math.floor(age / HOUR) }), absolute };
  const days = Math.floor(age / DAY);
  if (days < 7) return { display: translate('datetime.daysAgo', { count: days }), absolute };
  return { display: absolute, absolute };
}
