import { partsFormatter } from './dateFormatters';

// Zones are checked by the platform's own table, the one dates are written with;
// no date library is needed, so every request's zone header brings none into
// the first screen.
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

// Zones every engine we run in knows: UTC, which the language standard requires,
// and the zones the profile offers. They are taken without asking the platform,
// because the platform's first zone check loads its whole zone table (41-62 ms
// measured in Chromium) and the stored session's zone is checked at start-up,
// before the first screen; the table then loads when a date is first shown.
const KNOWN_ZONES: ReadonlySet<string> = new Set<string>(['UTC', ...OFFERED_TIME_ZONES]);

// Every formatter call resolves its zone; asking the platform again each time is slow.
const validity = new Map<string, boolean>();

function isValidZone(name: string): boolean {
  if (KNOWN_ZONES.has(name)) return true;
  const known = validity.get(name);
  if (known !== undefined) return known;
  let valid: boolean;
  try {
    // An unknown zone is a RangeError here; a known one leaves the formatter
    // its dates are written with in the cache.
    partsFormatter(name);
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
