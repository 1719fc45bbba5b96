// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deviceTimeZone, resolveTimeZone } from './timeZone';

describe('resolveTimeZone', () => {
  it.each([
    ['Asia/Tokyo', 'Asia/Tokyo'],
    ['  Europe/Berlin ', 'Europe/Berlin'],
    ['UTC', 'UTC'],
    ['America/Los_Angeles', 'America/Los_Angeles'],
    ['Mars/Olympus', 'Asia/Shanghai'],
    ['', 'Asia/Shanghai'],
    ['   ', 'Asia/Shanghai'],
    [null, 'Asia/Shanghai'],
    [undefined, 'Asia/Shanghai'],
    [8, 'Asia/Shanghai'],
  ])('%j -> %s', (name, expected) => {
    expect(resolveTimeZone(name)).toBe(expected);
  });
});

describe('deviceTimeZone', () => {
  afterEach(() => vi.restoreAllMocks());

  function deviceReports(timeZone: string | undefined) {
    vi.spyOn(Intl.DateTimeFormat.prototype, 'resolvedOptions').mockReturnValue({
      timeZone,
    } as Intl.ResolvedDateTimeFormatOptions);
  }

  it('answers the zone the platform reports', () => {
    deviceReports('Europe/Paris');
    expect(deviceTimeZone()).toBe('Europe/Paris');
  });

  it.each([[undefined], ['Not/AZone']])('falls back to Asia/Shanghai for %j', (reported) => {
    deviceReports(reported);
    expect(deviceTimeZone()).toBe('Asia/Shanghai');
  });
});
