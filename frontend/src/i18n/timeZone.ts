import dayjs from 'dayjs';
import timezone from 'dayjs/plugin/timezone';
import utc from 'dayjs/plugin/utc';

dayjs.extend(utc);
dayjs.extend(timezone);

export const DEFAULT_TIME_ZONE = 'Asia/Shanghai';

/** The zones offered in the profile, in the order shown. */
export const OFFERED_TIME_ZONES = [
  'Asia/Shanghai',
  'Asia/Hong_Kong',
  'Asia/Taipei',
  'Asia/Tokyo',
  'Asia/Seoul',
  'Asia/Singapore',
  'UTC',
  'Europe/London',
  'Europe/Berlin',
  'Europe/Paris',
  'America/New_York',
  'America/Chicago',
  'America/Los_Angeles',
  'Australia/Sydney',
] as const;

const PROBE_INSTANT = '2020-01-01T12:00:00Z';

// Every formatter call resolves its zone; building a DateTimeFormat per call is slow.
const validity = new Map<string, boolean>();

function isValidZone(name: string): boolean {
  const known = validity.get(name);
  if (known !== undefined) return known;
  let valid: boolean;
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: name }).format(0);
    valid = dayjs.utc(PROBE_INSTANT).tz(name).isValid();
  } catch {
    valid = false;
  }
  validity.set(name, valid);
  return valid;
}

export function resolveTimeZone(name: unknown): string {
  if (typeof name !== 'string') return DEFAULT_TIME_ZONE;
  const trimmed = name.trim();
  if (trimmed === '' || !isValidZone(trimmed)) return DEFAULT_TIME_ZONE;
  return trimmed;
}

export function deviceTimeZone(): string {
  let reported: string | undefined;
  try {
    reported = Intl.DateTimeFormat().resolvedOptions().timeZone;
  } catch {
    reported = undefined;
  }
  return resolveTimeZone(reported);
}
