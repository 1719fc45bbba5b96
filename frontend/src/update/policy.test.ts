import { afterEach, describe, expect, it } from 'vitest';
import {
  CHECK_MANUAL,
  CHECK_ON_MOUNT,
  CHECK_ON_VISIBLE,
  SNOOZE_STORAGE_KEY,
  checkDue,
  downloadPercent,
  progressView,
  readSnoozeUntil,
  snoozeUntil,
  snoozed,
  type ClientUpdateInfo,
} from './policy';

const HOUR = 3_600_000;
const NOW = 1_800_000_000_000;

describe('update check policy', () => {
  it.each([
    ['mount, just checked', CHECK_ON_MOUNT, NOW - 1000, true],
    ['visible, 9 min 59 s after', CHECK_ON_VISIBLE, NOW - 599_999, false],
    ['visible, 10 min after', CHECK_ON_VISIBLE, NOW - 600_000, true],
    ['visible, never checked', CHECK_ON_VISIBLE, 0, true],
    ['manual, just checked', CHECK_MANUAL, NOW - 1000, true],
  ] as const)('%s', (_name, options, last, due) => {
    expect(checkDue(options, last, NOW)).toBe(due);
  });

  const soft: ClientUpdateInfo = { status: 'soft', latestVersion: '0.2.0' };
  it('keeps a soft update quiet while snoozed, except for a manual check or a forced update', () => {
    expect(snoozed(soft, CHECK_ON_MOUNT, NOW, NOW + 1)).toBe(true);
    expect(snoozed(soft, CHECK_ON_MOUNT, NOW, NOW)).toBe(false);
    expect(snoozed(soft, CHECK_ON_MOUNT, NOW, null)).toBe(false);
    expect(snoozed(soft, CHECK_MANUAL, NOW, NOW + HOUR)).toBe(false);
    expect(snoozed({ ...soft, status: 'force' }, CHECK_ON_MOUNT, NOW, NOW + HOUR)).toBe(false);
  });
});

describe('snooze arithmetic', () => {
  it.each([
    [undefined, 24],
    [0, 24],
    [0.5, 1],
    [-3, 1],
    [2, 2],
    [48, 48],
  ])('softSnoozeHours %s postpones %s h', (hours, expected) => {
    expect(snoozeUntil(NOW, hours)).toBe(NOW + expected * HOUR);
  });

  afterEach(() => window.localStorage.clear());
  it('reads only a finite stored end', () => {
    expect(readSnoozeUntil()).toBeNull();
    window.localStorage.setItem(SNOOZE_STORAGE_KEY, 'soon');
    expect(readSnoozeUntil()).toBeNull();
    window.localStorage.setItem(SNOOZE_STORAGE_KEY, String(NOW));
    expect(readSnoozeUntil()).toBe(NOW);
  });
});

describe('download progress', () => {
  it.each([
    [0, 1000, 0],
    [333, 1000, 33],
    [335, 1000, 34],
    [1500, 1000, 100],
    [500, 0, null],
  ])('%s of %s bytes is %s %', (done, total, percent) => {
    expect(downloadPercent(done, total)).toBe(percent);
  });

  it('pulses at 35 % without a length, keeps a 2 % sliver, fills while installing', () => {
    expect(progressView('downloading', null)).toEqual({
      labelKey: 'clientUpdate.downloading',
      widthPercent: 35,
      pulsing: true,
    });
    expect(progressView('downloading', 0)).toEqual({
      labelKey: 'clientUpdate.progress',
      widthPercent: 2,
      pulsing: false,
    });
    expect(progressView('downloading', 57)?.widthPercent).toBe(57);
    expect(progressView('installing', null)).toEqual({
      labelKey: 'clientUpdate.installing',
      widthPercent: 100,
      pulsing: false,
    });
    expect(progressView('prompt', 40)).toBeNull();
    expect(progressView('failed', 40)).toBeNull();
  });
});
