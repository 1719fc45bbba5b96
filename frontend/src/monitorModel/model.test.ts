// @vitest-environment node
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '@/api';

const calls = vi.hoisted(() => ({ paths: [] as string[], answer: null as unknown }));
vi.mock('@/api', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/api')>();
  const record = (path: string) => {
    calls.paths.push(path);
    return Promise.resolve(calls.answer);
  };
  return {
    ...actual,
    serviceClient: { get: record, delete: record, post: record, patch: record, put: record },
  };
});

const model = await import('./index');

beforeEach(() => {
  calls.paths = [];
  calls.answer = null;
});

describe('service paths', () => {
  it.each([
    ['listMonitors without an argument', () => model.listMonitors(), '/monitors?recentHours=2160'],
    ['listMonitors with a whole query', () => model.listMonitors('recentHours=24'), '/monitors?recentHours=24'],
    ['listMonitors with hours', () => model.listMonitors(168), '/monitors?recentHours=168'],
    [
      'listDevelopments in the caller order, no sort',
      () => model.listDevelopments('m1', { recentHours: 2160, pageSize: 50 }),
      '/monitors/m1/developments?recentHours=2160&pageSize=50',
    ],
    [
      'listDevelopments with sort as third field',
      () => model.listDevelopments('m1', { recentHours: 2160, pageSize: 50, sort: 'updated' }),
      '/monitors/m1/developments?recentHours=2160&pageSize=50&sort=updated',
    ],
    [
      'listDevelopments with absent fields left out',
      () => model.listDevelopments('m1', { page: undefined, pageSize: 30 }),
      '/monitors/m1/developments?pageSize=30',
    ],
    ['empty query adds nothing', () => model.listDevelopments('m1', {}), '/monitors/m1/developments'],
    [
      'intelligence query passed whole gains its question mark',
      () => model.getMonitorIntelligence('m1', 'recentHours=168&briefProfile=weekly_rolling'),
      '/monitors/m1/intelligence?recentHours=168&briefProfile=weekly_rolling',
    ],
    [
      'intelligence query kept unchanged',
      () => model.getMonitorIntelligence('m1', '?recentHours=2160&briefProfile=weekly_rolling'),
      '/monitors/m1/intelligence?recentHours=2160&briefProfile=weekly_rolling',
    ],
    ['ids are URL-encoded', () => model.getMonitor('a/b?c'), '/monitors/a%2Fb%3Fc'],
    [
      'alert ids are URL-encoded too',
      () => model.getDevelopmentByAlert('m 1', 'x/y'),
      '/monitors/m%201/developments/by-alert/x%2Fy',
    ],
    [
      'gate decisions for the overview count',
      () => model.listGateDecisions('m1', { recentHours: 24, page: 1, pageSize: 1 }),
      '/monitors/m1/gate-decisions?recentHours=24&page=1&pageSize=1',
    ],
    ['metrics summary default window', () => model.getMetricsSummary(), '/monitors/metrics-summary?recentHours=24'],
  ])('%s', async (_name, call, path) => {
    await call().catch(() => undefined);
    expect(calls.paths).toEqual([path]);
  });

  it('reads hasMonitors strictly and pages defensively', async () => {
    calls.answer = { hasMonitors: 'yes' };
    expect(await model.hasAnyMonitor()).toBe(false);
    calls.answer = { hasMonitors: true };
    expect(await model.hasAnyMonitor()).toBe(true);
    calls.answer = { items: [{ id: 'd1' }] };
    expect(await model.listDevelopments('m1')).toEqual({ items: [{ id: 'd1' }], total: 1 });
    calls.answer = null;
    expect(await model.listMonitors()).toEqual([]);
  });
});

describe('judge normalisation', () => {
  it.each([
    [
      { quoteMaxLength: 9000, criteriaPrompt: 'x'.repeat(2500) },
      { quoteMaxLength: 8000, criteriaPrompt: 'x'.repeat(2000) },
    ],
    [{ quoteMaxLength: '350.7' }, { quoteMaxLength: 350, criteriaPrompt: '' }],
    [{ quoteMaxLength: null }, { quoteMaxLength: 200, criteriaPrompt: '' }],
    [{ quoteMaxLength: '' }, { quoteMaxLength: 200, criteriaPrompt: '' }],
    [
      { quoteMaxLength: 'many', criteriaPrompt: 42 },
      { quoteMaxLength: 4000, criteriaPrompt: '' },
    ],
    [undefined, { quoteMaxLength: 4000, criteriaPrompt: '' }],
  ])('%j normalises to %j', (input, expected) => {
    expect(model.normalizeJudgeSettings(input)).toEqual(expected);
  });

  it('compares both fields', () => {
    expect(
      model.judgeSettingsEqual({ quoteMaxLength: 1, criteriaPrompt: 'a' }, { quoteMaxLength: 1, criteriaPrompt: 'a' }),
    ).toBe(true);
    expect(
      model.judgeSettingsEqual({ quoteMaxLength: 1, criteriaPrompt: 'a' }, { quoteMaxLength: 1, criteriaPrompt: 'b' }),
    ).toBe(false);
  });
});

describe('errors', () => {
  it.each([
    [new ApiError('OFFICIAL_MONITOR_FORK_REQUIRED: official monitors are read-only', 403), true],
    [new ApiError('OFFICIAL_MONITOR_FORK_REQUIRED: official monitors are read-only', 400), false],
    [new ApiError('Forbidden', 403), false],
    [new Error('OFFICIAL_MONITOR_FORK_REQUIRED'), false],
    [null, false],
  ])('fork required for %o is %s', (error, expected) => {
    expect(model.isForkRequiredError(error)).toBe(expected);
  });

  it.each([
    ['topic_not_meaningful', 'monitors.topicNotMeaningful'],
    ['quota', 'monitors.createFailed'],
    [undefined, 'monitors.createFailed'],
  ])('creation error %s maps to %s', (code, key) => {
    expect(model.createErrorMessageKey(code)).toBe(key);
  });
});

describe('links', () => {
  it.each([
    [model.monitorOverviewPath('a b'), '/app/monitors?monitor=a%20b'],
    [model.developmentsPath('m1'), '/app/monitors/m1/developments'],
    [model.developmentsPath('m1', '  '), '/app/monitors/m1/developments'],
    [model.developmentsPath('m1', ' a1 '), '/app/monitors/m1/developments?alertId=a1'],
    [model.decisionsPath('m1', 'all', ' '), '/app/monitors/m1/decisions'],
    [model.decisionsPath('m1', 'wake', 'a1'), '/app/monitors/m1/decisions?filter=wake&alertId=a1'],
    [model.decisionsPath('m1', undefined, 'a1'), '/app/monitors/m1/decisions?alertId=a1'],
    [model.evidencePath('x/y'), '/app/monitors/x%2Fy/evidence'],
  ])('%s', (actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe('derived values', () => {
  it.each([
    [0, 8, false, 'storm'],
    [6, 0, false, 'storm'],
    [3.0, 0, false, 'rain'],
    [0, 2, false, 'rain'],
    [0, 1, false, 'land'],
    [0.1, 0, false, 'land'],
    [null, undefined, false, 'idle'],
    [9, 20, true, 'idle'],
  ] as const)('spine for heat %s and %s new, processing %s is %s', (heat, fresh, processing, expected) => {
    expect(model.spineIntensity(heat, fresh, processing)).toBe(expected);
  });

  const update = { at: '2026-01-01T00:00:00Z', title: 'u' };
  it.each([
    [{ lifecycleStage: 'outcome' }, 'home.stageJudged'],
    [{ lifecycleStage: 'steady', updates: [update, update] }, 'home.stageWatch'],
    [{ lifecycleStage: 'emerging', updates: [update, update] }, 'home.stageJudged'],
    [{ updates: [update] }, 'home.stageNew'],
    [{}, 'home.stageNew'],
  ])('stage of %j is %s', (development, key) => {
    expect(model.developmentStage(development)).toBe(key);
  });

  const full = {
    timelineAt: '2026-03-02T00:00:00Z',
    occurredAt: '2026-03-01T00:00:00Z',
    lastMeaningfulAt: '2026-03-05T00:00:00Z',
    createdAt: '2026-03-03T00:00:00Z',
  };
  it.each([
    [full, 'updated', full.lastMeaningfulAt],
    [full, 'timeline', full.occurredAt],
    [{ ...full, lastMeaningfulAt: null }, 'updated', full.timelineAt],
    [{ ...full, occurredAt: null }, 'timeline', full.timelineAt],
    [{ createdAt: full.createdAt, timelineAt: '' }, 'timeline', full.createdAt],
  ] as const)('sort time of %j in mode %s', (development, mode, expected) => {
    expect(model.developmentSortTime(development, mode)).toBe(expected);
  });

  it('tells the brief, baseline and creation states', () => {
    expect(model.isBriefIncomplete(undefined)).toBe(true);
    expect(
      model.isBriefIncomplete({ monitorId: 'm', intelligenceReady: true, weeklyBrief: [], briefMeta: { runId: 'r' } }),
    ).toBe(true);
    expect(
      model.isBriefIncomplete({
        monitorId: 'm',
        intelligenceReady: true,
        weeklyBrief: [],
        briefMeta: { runId: 'r', completedAt: 'c' },
      }),
    ).toBe(false);
    expect(['pending', 'limited', 'empty', 'complete', undefined].map(model.isBaselineCatchingUp)).toEqual([
      true,
      true,
      false,
      false,
      false,
    ]);
    expect(model.isMonitorInitializing('ready', false)).toBe(true);
    expect(model.isMonitorInitializing('ready', undefined)).toBe(false);
    expect(model.isMonitorInitializing('processing', true)).toBe(true);
    expect(model.monitorState({ createStatus: 'failed' })).toBe('failed');
    expect(model.monitorState({ createStatus: 'processing' })).toBe('creating');
    expect(model.monitorState({ createStatus: 'ready' })).toBe('ready');
  });
});

describe('keeping answers stable', () => {
  it('keeps the old object when equal, takes the new one otherwise or when comparison fails', () => {
    const old = { a: [1, 2] };
    expect(model.keepStable(old, { a: [1, 2] })).toBe(old);
    const changed = { a: [1, 3] };
    expect(model.keepStable(old, changed)).toBe(changed);
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(model.keepStable(cyclic, cyclic)).toBe(cyclic);
    const other: Record<string, unknown> = {};
    other.self = other;
    expect(model.keepStable(cyclic, other)).toBe(other);
  });
});

describe('day labels and grouping', () => {
  // 2026-01-01 10:00 in Shanghai, which is still 2025-12-31 in New York.
  const now = Date.parse('2026-01-01T02:00:00Z');
  it.each([
    ['2026-01-01T01:00:00Z', 'Asia/Shanghai', 'Today'],
    ['2025-12-31T03:00:00Z', 'Asia/Shanghai', 'Yesterday'],
    ['2025-12-30T03:00:00Z', 'Asia/Shanghai', '2025/12/30'],
    ['2025-12-31T15:00:00Z', 'America/New_York', 'Today'],
    ['2025-12-01T12:00:00Z', 'Asia/Shanghai', '2025/12/1'],
    ['2025-12-30T12:00:00Z', 'America/New_York', 'Yesterday'],
    ['2025-12-01T12:00:00Z', 'America/New_York', '12/1'],
    ['2026-01-01T01:00:00Z', 'America/New_York', 'Today'],
  ])('%s in %s reads %s', (time, zone, label) => {
    const key = model.dayKey(time, zone);
    expect(key).not.toBeNull();
    expect(model.dayLabel(key!, zone, now)).toBe(label);
  });

  it.each([
    ['2026-01-01T16:00:00Z', 'Asia/Shanghai', '00:00'],
    ['2026-01-01T16:05:00Z', 'America/New_York', '11:05'],
    ['nonsense', 'UTC', null],
  ])('clock of %s in %s is %s', (time, zone, clock) => {
    expect(model.zonedClock(time, zone)).toBe(clock);
  });

  it('labels a day of the current year without the year in the viewer zone', () => {
    const march = Date.parse('2026-03-10T12:00:00Z');
    expect(model.dayLabel('2026-01-05', 'Asia/Tokyo', march)).toBe('1/5');
  });

  it('groups by first appearance with an unlabelled group for unusable times', () => {
    const items = [
      { id: 'a', t: '2025-12-31T03:00:00Z' },
      { id: 'b', t: 'not a time' },
      { id: 'c', t: '2026-01-01T01:00:00Z' },
      { id: 'd', t: '2025-12-31T05:00:00Z' },
      { id: 'e', t: '' },
    ];
    const groups = model.groupByDay(items, (item) => item.t, 'Asia/Shanghai', now);
    expect(groups.map((g) => [g.label, g.items.map((i) => i.id).join('')])).toEqual([
      ['Yesterday', 'ad'],
      ['', 'be'],
      ['Today', 'c'],
    ]);
  });
});
