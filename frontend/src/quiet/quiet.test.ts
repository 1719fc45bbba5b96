import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { sessionStore } from '@/session';
import { installStoreShell } from '@/test-fixtures';
import {
  ALWAYS_ALERT_KEY,
  QUIET_HOURS_KEY,
  QuietHoursRefused,
  loadQuietHours,
  parseQuietHours,
  quietGate,
  quietSpanAt,
  resetQuietHoursForTests,
  saveQuietHours,
  setAlwaysAlert,
  validateQuietHours,
  type QuietHours,
  type SummaryNotification,
} from '@/quiet';

const SHANGHAI = 'Asia/Shanghai';
const at = (iso: string) => Date.parse(iso);
const nightly: QuietHours = { enabled: true, start: '22:00', end: '07:30', days: [0, 1, 2, 3, 4, 5, 6] };

describe('the quiet span that holds an instant', () => {
  // 2026-12-18 is a Friday. Times in +08:00 are Shanghai's wall clock.
  it.each([
    ['before the span', nightly, '2026-12-18T21:59:59+08:00', SHANGHAI, null],
    [
      'its first minute',
      nightly,
      '2026-12-18T22:00:00+08:00',
      SHANGHAI,
      ['2026-12-18T22:00+08:00', '2026-12-19T07:30+08:00'],
    ],
    [
      'after midnight, in the span begun the evening before',
      nightly,
      '2026-12-19T06:00:00+08:00',
      SHANGHAI,
      ['2026-12-18T22:00+08:00', '2026-12-19T07:30+08:00'],
    ],
    ['its end, which is outside', nightly, '2026-12-19T07:30:00+08:00', SHANGHAI, null],
    [
      'the morning after a day not chosen (Friday off)',
      { ...nightly, days: [6] },
      '2026-12-19T06:00:00+08:00',
      SHANGHAI,
      null,
    ],
    [
      'the evening of a chosen day (Saturday)',
      { ...nightly, days: [6] },
      '2026-12-19T23:00:00+08:00',
      SHANGHAI,
      ['2026-12-19T22:00+08:00', '2026-12-20T07:30+08:00'],
    ],
    [
      'a daytime span',
      { ...nightly, start: '09:00', end: '17:00' },
      '2026-12-18T12:00:00+08:00',
      SHANGHAI,
      ['2026-12-18T09:00+08:00', '2026-12-18T17:00+08:00'],
    ],
    [
      'the same instant in another zone (13:00 in London is outside)',
      nightly,
      '2026-12-18T23:00:00+08:00',
      'Europe/London',
      null,
    ],
    ['switched off', { ...nightly, enabled: false }, '2026-12-18T23:00:00+08:00', SHANGHAI, null],
  ] as const)('%s', (_name, settings, now, zone, expected) => {
    const span = quietSpanAt(settings as QuietHours, at(now), zone);
    expect(span).toEqual(expected ? { start: at(expected[0]), end: at(expected[1]) } : null);
  });

  it('follows a daylight-saving change: the night the clocks go forward is an hour shorter', () => {
    // New York springs forward at 02:00 on 2026-03-08.
    const span = quietSpanAt(nightly, at('2026-03-08T05:00:00-04:00'), 'America/New_York');
    expect(span).not.toBeNull();
    expect((span!.end - span!.start) / 3_600_000).toBe(8.5);
  });
});

describe('quiet hours as settings', () => {
  it.each([
    ['a span of zero length', { ...nightly, start: '07:30', end: '07:30' }, 'quiet.zeroLength'],
    ['no day chosen', { ...nightly, days: [] }, 'quiet.noDays'],
    ['a time that is not a time of day', { ...nightly, start: '7:30' }, 'quiet.invalidTime'],
    ['switched off, whatever the times', { ...nightly, enabled: false, start: '07:30', end: '07:30' }, null],
    ['a span crossing midnight', nightly, null],
  ] as const)('%s', (_name, settings, refusal) => {
    expect(validateQuietHours(settings as QuietHours)).toBe(refusal);
  });

  it('reads anything unusable in the store as off, so alerts are never held by accident', () => {
    expect(parseQuietHours(undefined).enabled).toBe(false);
    expect(parseQuietHours({ enabled: true, start: '07:00', end: '07:00', days: [1] }).enabled).toBe(false);
    expect(parseQuietHours({ enabled: true, start: '22:00', end: '07:00', days: [1, 9, 'x'] })).toEqual({
      enabled: true,
      start: '22:00',
      end: '07:00',
      days: [1],
    });
  });
});

describe('the store and the gate', () => {
  let shell: ReturnType<typeof installStoreShell>;
  let files: Record<string, Record<string, unknown>>;
  let posted: SummaryNotification[];
  let monitorAsks: string[];
  const monitors: Record<string, string> = { n1: 'm-quiet', n2: 'm-quiet', n3: 'm-urgent' };

  const event = (id: string, title = `Alert ${id}`, createdAt = '') => ({ notificationId: id, title, createdAt });

  beforeEach(async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(at('2026-12-18T23:00:00+08:00'));
    resetQuietHoursForTests();
    files = { 'norvale-desktop.dat': { [QUIET_HOURS_KEY]: { ...nightly, end: '23:30' } } };
    shell = installStoreShell(files);
    sessionStore.getState().setSession('tok', { id: 'u1', username: 'A', timeZone: SHANGHAI, locale: 'en' });
    posted = [];
    monitorAsks = [];
    quietGate.start({
      monitorOf: async (id) => {
        monitorAsks.push(id);
        return monitors[id] ?? null;
      },
      notify: async (summary) => {
        posted.push(summary);
      },
    });
    await loadQuietHours();
  });
  afterEach(() => {
    quietGate.stop();
    shell.remove();
    sessionStore.getState().clear();
    vi.useRealTimers();
  });

  it('holds alerts inside the span, counts a replayed one once, and sums them up when the span ends', async () => {
    expect(await quietGate.holds(event('n1', 'Older', '2026-12-18T14:55:00Z'))).toBe(true);
    expect(await quietGate.holds(event('n2', 'Newest', '2026-12-18T14:58:00Z'))).toBe(true);
    // The reconnect's replay hands n1 over again.
    expect(await quietGate.holds(event('n1', 'Older', '2026-12-18T14:55:00Z'))).toBe(true);
    expect(quietGate.heldCount()).toBe(2);
    expect(monitorAsks).toEqual([]);

    await vi.advanceTimersByTimeAsync(29 * 60_000);
    expect(posted).toEqual([]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(posted).toHaveLength(1);
    expect(posted[0]).toMatchObject({ title: '2 alerts while quiet hours were on', body: 'Newest' });
    expect(posted[0]!.openPath).toBe(`/app/notifications?only=${encodeURIComponent('n2,n1')}`);
    expect(posted[0]!.notificationId).toMatch(/^quiet-hours-/);
    // Outside the span nothing is held, and no second summary comes.
    expect(await quietGate.holds(event('n4'))).toBe(false);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(posted).toHaveLength(1);
  });

  it('lets a monitor set to always alert through, for this account only', async () => {
    await setAlwaysAlert('m-urgent', true);
    expect(files['norvale-desktop.dat']![ALWAYS_ALERT_KEY]).toEqual({ u1: ['m-urgent'] });
    expect(await quietGate.holds(event('n3'))).toBe(false);
    expect(await quietGate.holds(event('n1'))).toBe(true);
    expect(monitorAsks).toEqual(['n3', 'n1']);

    sessionStore.getState().setSession('tok2', { id: 'u2', username: 'B', timeZone: SHANGHAI, locale: 'en' });
    expect(await quietGate.holds(event('n3'))).toBe(true);
  });

  it('holds an alert whose monitor cannot be learnt', async () => {
    await setAlwaysAlert('m-urgent', true);
    expect(await quietGate.holds(event('unknown'))).toBe(true);
  });

  it('sums up within half a minute when the clock is set past the end', async () => {
    await quietGate.holds(event('n1'));
    vi.setSystemTime(at('2026-12-19T01:00:00+08:00'));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(posted).toHaveLength(1);
  });

  it('keeps holding when the clock is set back inside the span, and sums up at its end', async () => {
    await quietGate.holds(event('n1'));
    vi.setSystemTime(at('2026-12-18T22:10:00+08:00'));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(posted).toEqual([]);
    expect(await quietGate.holds(event('n2'))).toBe(true);
    await vi.advanceTimersByTimeAsync(79 * 60_000);
    expect(posted).toEqual([]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(posted).toHaveLength(1);
    expect(posted[0]!.title).toBe('2 alerts while quiet hours were on');
  });

  it('follows a change of the display time zone during the span', async () => {
    await quietGate.holds(event('n1'));
    // 23:00 in Shanghai is 00:00 in Tokyo: the span (22:00–23:30) is over there.
    sessionStore.getState().patchUser({ timeZone: 'Asia/Tokyo' });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(posted).toHaveLength(1);
  });

  it('sums up at once when quiet hours are switched off, and refuses a span of zero length', async () => {
    await quietGate.holds(event('n1'));
    await expect(saveQuietHours({ ...nightly, start: '08:00', end: '08:00' })).rejects.toBeInstanceOf(
      QuietHoursRefused,
    );
    expect(posted).toEqual([]);
    await saveQuietHours({ ...nightly, enabled: false });
    expect(posted).toHaveLength(1);
    expect(files['norvale-desktop.dat']![QUIET_HOURS_KEY]).toMatchObject({ enabled: false });
  });

  it('forgets held alerts without a summary when the session ends', async () => {
    await quietGate.holds(event('n1'));
    quietGate.stop();
    await vi.advanceTimersByTimeAsync(60 * 60_000);
    expect(posted).toEqual([]);
  });
});
