// @vitest-environment node
import dayjs from 'dayjs';
import timezone from 'dayjs/plugin/timezone';
import utc from 'dayjs/plugin/utc';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { formatDate, formatDayAware, formatMonthDay, formatMonthDayTime, formatStamp, splitDateTime } from './format';
import { resolveTimeZone } from './timeZone';

dayjs.extend(utc);
dayjs.extend(timezone);

// The forms as the date library wrote them before the kept formatters replaced it.
function reference(ms: number, zone: string) {
  const local = dayjs(ms).tz(resolveTimeZone(zone));
  return {
    date: local.format('YYYY-MM-DD'),
    stamp: local.format('YYYY/MM/DD HH:mm'),
    monthDay: local.format('M/D'),
    monthDayTime: local.format('M/D HH:mm'),
    split: { date: local.format('M/D'), time: local.format('HH:mm') },
    absolute: local.format('MM-DD HH:mm'),
  };
}

const ZONES = [
  'Asia/Shanghai',
  'Asia/Kolkata',
  'Asia/Kathmandu',
  'UTC',
  'Europe/London',
  'America/New_York',
  'America/St_Johns',
  'Australia/Lord_Howe',
  'Pacific/Chatham',
  ' Europe/Berlin ',
  'Nowhere/City',
  '',
];
const TIMES = [
  Date.UTC(2024, 11, 31, 16, 0), // midnight in Shanghai
  Date.UTC(2025, 2, 9, 6, 59), // a minute before New York's clocks go forward
  Date.UTC(2025, 2, 9, 7, 0),
  Date.UTC(2025, 9, 26, 0, 30), // London's clocks go back an hour later
  Date.UTC(2024, 1, 29, 23, 45),
  Date.UTC(1999, 11, 31, 23, 59),
  Date.UTC(2031, 6, 4, 12, 5),
];

describe('dates written through the kept formatters', () => {
  afterEach(() => vi.useRealTimers());

  it.each(ZONES)('read as the date library wrote them in %j', (zone) => {
    for (const ms of TIMES) {
      const expected = reference(ms, zone);
      expect(formatDate(ms, zone)).toBe(expected.date);
      expect(formatStamp(ms, zone)).toBe(expected.stamp);
      expect(formatMonthDay(ms, zone)).toBe(expected.monthDay);
      expect(formatMonthDayTime(ms, zone)).toBe(expected.monthDayTime);
      expect(splitDateTime(ms, zone)).toEqual(expected.split);
    }
  });

  it.each(ZONES)('name days in %j as before', (zone) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(Date.UTC(2025, 2, 10, 3, 0));
    for (const ms of TIMES) {
      const expected = reference(ms, zone).absolute;
      expect(formatDayAware(ms, zone).absolute).toBe(expected);
    }
  });

  it('make one formatter per zone and keep it, an unknown zone writing Shanghai time', () => {
    const Platform = Intl.DateTimeFormat;
    const zones: (string | undefined)[] = [];
    class Counted extends Platform {
      constructor(language?: string | string[], options?: Intl.DateTimeFormatOptions) {
        zones.push(options?.timeZone);
        super(language, options);
      }
    }
    Intl.DateTimeFormat = Counted as typeof Intl.DateTimeFormat;
    try {
      for (let row = 0; row < 50; row += 1) {
        formatStamp(Date.UTC(2025, 4, 1, row % 24), 'Asia/Tokyo');
        formatDate(Date.UTC(2025, 4, 1, row % 24), 'Europe/Paris');
        formatStamp(Date.UTC(2025, 4, 1, row % 24), 'Mars/Olympus');
      }
    } finally {
      Intl.DateTimeFormat = Platform;
    }
    for (const zone of ['Asia/Tokyo', 'Europe/Paris', 'Mars/Olympus']) {
      expect(zones.filter((made) => made === zone).length).toBeLessThanOrEqual(1);
    }
    expect(formatStamp(Date.UTC(2025, 4, 1, 0), 'Mars/Olympus')).toBe('2025/05/01 08:00');
  });

  it('write a number beyond the range of dates as missing', () => {
    expect(formatStamp(9e15, 'UTC')).toBe('—');
  });
});
