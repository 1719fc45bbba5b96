// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  formatDate,
  formatDayAware,
  formatMonthDayTime,
  formatRelativeShort,
  formatRelativeWithStamp,
  formatStamp,
  splitDateTime,
  type TimeInput,
} from './format';

const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

function at(now: string) {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(now));
}

afterEach(() => vi.useRealTimers());

describe('absolute formatters', () => {
  it.each<[string, TimeInput, string, string]>([
    ['the new year in Shanghai', '2024-12-31T16:30:00Z', 'Asia/Shanghai', '2025-01-01'],
    ['the old year in UTC', '2024-12-31T16:30:00Z', 'UTC', '2024-12-31'],
    ['the old year in Los Angeles', '2025-01-01T05:00:00Z', 'America/Los_Angeles', '2024-12-31'],
    ['an offset text', '2025-01-01T01:00:00+09:00', 'Asia/Tokyo', '2025-01-01'],
    ['milliseconds', Date.UTC(2025, 1, 28, 20), 'Asia/Seoul', '2025-03-01'],
    ['a date value', new Date(Date.UTC(2024, 1, 29, 12)), 'Australia/Sydney', '2024-02-29'],
    ['an invalid zone as Shanghai', '2024-12-31T16:30:00Z', 'Nowhere/City', '2025-01-01'],
    ['garbage', 'not a date', 'UTC', '—'],
    ['an empty text', '', 'UTC', '—'],
    ['nothing', null, 'UTC', '—'],
    ['NaN', Number.NaN, 'UTC', '—'],
    ['an invalid date value', new Date('x'), 'UTC', '—'],
  ])('formatDate of %s', (_label, time, zone, expected) => {
    expect(formatDate(time, zone)).toBe(expected);
  });

  it.each<[TimeInput, string, string]>([
    ['2024-12-31T16:05:00Z', 'Asia/Shanghai', '2025/01/01 00:05'],
    ['2025-07-04T23:59:00Z', 'Europe/London', '2025/07/05 00:59'],
    ['2025-03-09T10:30:00Z', 'America/New_York', '2025/03/09 06:30'],
    [undefined, 'UTC', '—'],
    ['2025-13-45', 'UTC', '—'],
  ])('formatStamp of %j in %s', (time, zone, expected) => {
    expect(formatStamp(time, zone)).toBe(expected);
  });

  it('formatMonthDayTime drops leading zeros from month and day only', () => {
    expect(formatMonthDayTime('2025-03-05T01:07:00Z', 'Asia/Shanghai')).toBe('3/5 09:07');
    expect(formatMonthDayTime('2025-12-31T16:00:00Z', 'Asia/Tokyo')).toBe('1/1 01:00');
  });

  it('splitDateTime gives the zone-local date and time, or nothing', () => {
    expect(splitDateTime('2025-03-05T16:07:00Z', 'Asia/Shanghai')).toEqual({ date: '3/6', time: '00:07' });
    expect(splitDateTime('2025-03-05T16:07:00Z', 'UTC')).toEqual({ date: '3/5', time: '16:07' });
    expect(splitDateTime(null, 'UTC')).toBeNull();
    expect(splitDateTime('yesterday', 'UTC')).toBeNull();
  });
});

describe('formatRelativeShort', () => {
  const NOW = '2025-06-10T12:00:00Z';
  beforeEach(() => at(NOW));
  const ago = (ms: number) => Date.parse(NOW) - ms;

  it.each<[string, number, string]>([
    ['now', 0, 'Just now'],
    ['59 s', 59_999, 'Just now'],
    ['one minute', MIN, '1 min ago'],
    ['59 min (no rounding up)', 59 * MIN + 59_000, '59 min ago'],
    ['one hour', HOUR, '1 h ago'],
    ['23 h 59 min', DAY - MIN, '23 h ago'],
    ['one day', DAY, '1 d ago'],
    ['47 h', 47 * HOUR, '1 d ago'],
    ['exactly 72 h', 3 * DAY, '3 d ago'],
    ['72 h and 1 ms', 3 * DAY + 1, '2025-06-07'],
    ['30 s in the future', -30_000, '2025-06-10'],
  ])('%s', (_label, age, expected) => {
    expect(formatRelativeShort(ago(age), 'UTC')).toBe(expected);
  });

  it('shows an older time as the date in the display zone', () => {
    expect(formatRelativeShort('2025-06-01T20:00:00Z', 'Asia/Tokyo')).toBe('2025-06-02');
  });

  it('shows missing and unreadable times as a dash', () => {
    expect(formatRelativeShort(undefined, 'UTC')).toBe('—');
    expect(formatRelativeShort('soon', 'UTC')).toBe('—');
  });
});

describe('formatDayAware', () => {
  it.each<[string, string, string, string, string, string]>([
    // label, now, time, zone, display, absolute
    ['a fresh time', '2025-06-10T04:00:00Z', '2025-06-10T03:59:30Z', 'Asia/Shanghai', 'Just now', '06-10 11:59'],
    ['30 s ahead', '2025-06-10T04:00:00Z', '2025-06-10T04:00:30Z', 'Asia/Shanghai', 'Just now', '06-10 12:00'],
    ['2 min ahead', '2025-06-10T04:00:00Z', '2025-06-10T04:02:00Z', 'Asia/Shanghai', '06-10 12:02', '06-10 12:02'],
    ['44 minutes ago', '2025-06-10T04:00:00Z', '2025-06-10T03:16:00Z', 'Asia/Shanghai', '44 min ago', '06-10 11:16'],
    ['50 minutes ago', '2025-06-10T04:00:00Z', '2025-06-10T03:10:00Z', 'Asia/Shanghai', '1 h ago', '06-10 11:10'],
    ['3 h ago', '2025-06-10T04:00:00Z', '2025-06-10T00:30:00Z', 'Asia/Shanghai', '3 h ago', '06-10 08:30'],
    // 00:10 today and 23:30 yesterday in Shanghai: yesterday, not "40 min ago".
    [
      'just after midnight',
      '2025-06-09T16:10:00Z',
      '2025-06-09T15:30:00Z',
      'Asia/Shanghai',
      'Yesterday 23:30',
      '06-09 23:30',
    ],
    ['the same instants in UTC', '2025-06-09T16:10:00Z', '2025-06-09T15:30:00Z', 'UTC', '40 min ago', '06-09 15:30'],
    ['yesterday in UTC', '2025-06-10T01:00:00Z', '2025-06-09T22:00:00Z', 'UTC', 'Yesterday 22:00', '06-09 22:00'],
    ['today in Shanghai', '2025-06-10T01:00:00Z', '2025-06-09T22:00:00Z', 'Asia/Shanghai', '3 h ago', '06-10 06:00'],
    ['two days back', '2025-06-10T04:00:00Z', '2025-06-08T04:00:00Z', 'Asia/Shanghai', '06-08 12:00', '06-08 12:00'],
    ['across the new year', '2025-01-01T01:00:00Z', '2024-12-31T15:00:00Z', 'UTC', 'Yesterday 15:00', '12-31 15:00'],
    [
      'a year back on the same date',
      '2025-06-10T04:00:00Z',
      '2024-06-09T04:00:00Z',
      'UTC',
      '06-09 04:00',
      '06-09 04:00',
    ],
  ])('%s', (_label, now, time, zone, display, absolute) => {
    at(now);
    expect(formatDayAware(time, zone)).toEqual({ display, absolute });
  });

  it('has no absolute text for a missing time', () => {
    expect(formatDayAware(null, 'UTC')).toEqual({ display: '—', absolute: '' });
    expect(formatDayAware('bad', 'UTC')).toEqual({ display: '—', absolute: '' });
  });
});

describe('formatRelativeWithStamp', () => {
  const NOW = '2025-06-10T12:00:00Z';
  beforeEach(() => at(NOW));
  const ago = (ms: number) => Date.parse(NOW) - ms;

  it.each<[string, number, string]>([
    ['now', 0, 'Just now'],
    ['44 min', 44 * MIN + 59_000, '44 min ago'],
    ['45 min', 45 * MIN, '1 h ago'],
    ['23 h 59 min', DAY - MIN, '23 h ago'],
    ['one day', DAY, '1 d ago'],
    ['6 d 23 h', 6 * DAY + 23 * HOUR, '6 d ago'],
    ['exactly 7 d', 7 * DAY, '6/3 20:00'],
    ['1 ms ahead', -1, '6/10 20:00'],
  ])('%s', (_label, age, display) => {
    const result = formatRelativeWithStamp(ago(age), 'Asia/Shanghai');
    expect(result.display).toBe(display);
    expect(result.absolute).toBe(formatMonthDayTime(ago(age), 'Asia/Shanghai'));
  });

  it('reports a missing time as unknown with no absolute text', () => {
    expect(formatRelativeWithStamp(undefined, 'UTC')).toEqual({ display: 'Unknown time', absolute: '' });
    expect(formatRelativeWithStamp('n/a', 'UTC')).toEqual({ display: 'Unknown time', absolute: '' });
  });
});
