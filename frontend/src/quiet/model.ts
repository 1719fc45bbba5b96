// Quiet hours as this machine keeps them, and the one question the runtime
// asks of them: which quiet span, if any, holds a given instant in the user's
// display time zone. Times are wall-clock texts ("22:00"), not instants, so a
// change of zone or of the machine's clock moves the span with it.
import dayjs from 'dayjs';
import timezone from 'dayjs/plugin/timezone';
import utc from 'dayjs/plugin/utc';
import type { TranslationKey } from '@/i18n';

dayjs.extend(utc);
dayjs.extend(timezone);

/** Days as `Date.getDay` counts them: 0 is Sunday. */
export type Weekday = 0 | 1 | 2 | 3 | 4 | 5 | 6;

export interface QuietHours {
  enabled: boolean;
  /** "HH:MM", 24-hour. */
  start: string;
  /** "HH:MM"; earlier than `start` means the span ends the next day. */
  end: string;
  /** The days on which a span starts; a span that crosses midnight belongs to the day it began. */
  days: Weekday[];
}

/** One span of quiet, as instants (epoch ms); `end` is exclusive. */
export interface QuietSpan {
  start: number;
  end: number;
}

export const ALL_DAYS: readonly Weekday[] = [0, 1, 2, 3, 4, 5, 6];
/** Monday first, the order the settings show the days in. */
export const WEEK_ORDER: readonly Weekday[] = [1, 2, 3, 4, 5, 6, 0];

export const DEFAULT_QUIET_HOURS: QuietHours = Object.freeze({
  enabled: false,
  start: '22:00',
  end: '07:30',
  days: [...ALL_DAYS],
}) as QuietHours;

const TIME = /^([01]\d|2[0-3]):([0-5]\d)$/;

export function isClockTime(value: unknown): value is string {
  return typeof value === 'string' && TIME.test(value);
}

function minutesOf(time: string): number {
  const match = TIME.exec(time);
  if (!match) throw new Error(`quiet hours: "${time}" is not a time of day`);
  return Number(match[1]) * 60 + Number(match[2]);
}

/**
 * The stored value as settings. The file is the user's own machine's, but an
 * older or hand-edited value must not switch quiet hours on by accident:
 * anything unreadable is the default, which is off.
 */
export function parseQuietHours(stored: unknown): QuietHours {
  if (typeof stored !== 'object' || stored === null) return { ...DEFAULT_QUIET_HOURS, days: [...ALL_DAYS] };
  const record = stored as Record<string, unknown>;
  const start = isClockTime(record.start) ? record.start : DEFAULT_QUIET_HOURS.start;
  const end = isClockTime(record.end) ? record.end : DEFAULT_QUIET_HOURS.end;
  const days = Array.isArray(record.days)
    ? ALL_DAYS.filter((day) => (record.days as unknown[]).includes(day))
    : [...ALL_DAYS];
  const usable = validateQuietHours({ enabled: true, start, end, days }) === null;
  return { enabled: record.enabled === true && usable, start, end, days };
}

/** Why the settings cannot be saved switched on, or null when they can. */
export function validateQuietHours(settings: QuietHours): TranslationKey | null {
  if (!settings.enabled) return null;
  if (!isClockTime(settings.start) || !isClockTime(settings.end)) return 'quiet.invalidTime';
  if (minutesOf(settings.start) === minutesOf(settings.end)) return 'quiet.zeroLength';
  if (settings.days.length === 0) return 'quiet.noDays';
  return null;
}

/**
 * The quiet span that holds `now`, or null. Only the spans that begin on the
 * day of `now` or the day before (in the zone) can hold it, since a span
 * lasts less than a day. Wall times that a daylight-saving change skips or
 * repeats are resolved by the date library's rule for the zone.
 */
export function quietSpanAt(settings: QuietHours, now: number, timeZone: string): QuietSpan | null {
  if (!settings.enabled || validateQuietHours(settings) !== null) return null;
  const startMinutes = minutesOf(settings.start);
  const endMinutes = minutesOf(settings.end);
  const today = dayjs(now).tz(timeZone).startOf('day');
  for (const offset of [0, -1]) {
    const day = today.add(offset, 'day');
    if (!settings.days.includes(day.day() as Weekday)) continue;
    const date = day.format('YYYY-MM-DD');
    const start = dayjs.tz(`${date} ${settings.start}`, timeZone).valueOf();
    const endDate = endMinutes > startMinutes ? date : day.add(1, 'day').format('YYYY-MM-DD');
    const end = dayjs.tz(`${endDate} ${settings.end}`, timeZone).valueOf();
    if (start <= now && now < end) return { start, end };
  }
  return null;
}

export function sameQuietHours(a: QuietHours, b: QuietHours): boolean {
  return (
    a.enabled === b.enabled &&
    a.start === b.start &&
    a.end === b.end &&
    a.days.length === b.days.length &&
    a.days.every((day) => b.days.includes(day))
  );
}
