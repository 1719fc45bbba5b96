// Building an Intl.DateTimeFormat is the expensive part of formatting a date:
// the first one of a page loads the engine's zone data (tens of milliseconds),
// and every later one still costs far more than a format call. So each
// (language, options) pair gets one formatter, made when first needed and kept
// for the page's life; the pairs in use are a handful (a few zones, one
// language at a time), so the table stays small.
const formatters = new Map<string, Intl.DateTimeFormat>();

/** The kept formatter for these options; throws the platform's RangeError for an unknown zone. */
export function cachedDateFormat(language: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `${language}|${JSON.stringify(options)}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat(language, options);
    formatters.set(key, formatter);
  }
  return formatter;
}

/** Numeric calendar fields in a zone: every date the screens show is written from these. */
const PARTS_OPTIONS = {
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
} as const satisfies Intl.DateTimeFormatOptions;

/** The formatter that writes a time's calendar fields in a zone (assumed valid by the caller). */
export function partsFormatter(zone: string): Intl.DateTimeFormat {
  return cachedDateFormat('en-US', { ...PARTS_OPTIONS, timeZone: zone });
}

export interface ZonedParts {
  year: string;
  month: string;
  day: string;
  hour: string;
  minute: string;
}

/** The calendar fields of a valid time in a zone already resolved, zero-padded as "YYYY", "MM", "DD", "HH", "mm". */
export function partsInZone(ms: number, zone: string): ZonedParts {
  let year = '0000';
  let month = '01';
  let day = '01';
  let hour = '00';
  let minute = '00';
  for (const part of partsFormatter(zone).formatToParts(ms)) {
    switch (part.type) {
      case 'year':
        year = part.value.padStart(4, '0');
        break;
      case 'month':
        month = part.value;
        break;
      case 'day':
        day = part.value;
        break;
      case 'hour':
        // Some engines write midnight as 24 even with a 23-hour cycle.
        hour = part.value === '24' ? '00' : part.value;
        break;
      case 'minute':
        minute = part.value;
        break;
      default:
        break;
    }
  }
  return { year, month, day, hour, minute };
}
