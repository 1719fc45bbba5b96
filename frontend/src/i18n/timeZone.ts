// Zones are checked by the platform's own table, the one the date library
// formats with too; the library itself is left to the screens that show dates,
// so that every request's zone header does not bring it into the first screen.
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

// Every formatter call resolves its zone; building a DateTimeFormat per call is slow.
const validity = new Map<string, boolean>();

function isValidZone(name: string): boolean {
  const known = validity.get(name);
  if (known !== undefined) return known;
  let valid: boolean;
  try {
    // An unknown zone is a RangeError here.
    new Intl.DateTimeFormat('en-US', { timeZone: name });
    valid = true;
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
