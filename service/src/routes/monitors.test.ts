import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { CREATE_STEPS } from '../domain/creation.ts';
import { demoToken, registerUser, startTestService, waitFor, type TestService } from '../testing.ts';

type Rec = Record<string, unknown>;
const data = <T = Rec>(answer: { body: { data?: unknown } }) => answer.body.data as T;

describe('monitors of the demo account', () => {
  let t: TestService;
  let token: string;
  let monitors: Rec[];
  before(async () => {
    t = await startTestService({ seed: 'demo' });
    token = await demoToken(t);
    monitors = data<Rec[]>(await t.api('GET', '/monitors?recentHours=2160', { token }));
  });
  after(() => t.close());

  it('lists own monitors and subscriptions with metrics', () => {
    assert.equal(monitors.length, 6);
    const own = monitors.filter((m) => !m.isOfficial);
    const official = monitors.filter((m) => m.isOfficial);
    assert.equal(own.length, 4);
    assert.equal(official.length, 2);
    assert.ok(
      own.some((m) => /[\u4e00-\u9fff]/.test(String(m.title))),
      'a Chinese monitor',
    );
    for (const m of monitors) {
      assert.equal(m.createStatus, 'ready');
      assert.ok(Array.isArray(m.sourceIds) && (m.sourceIds as unknown[]).length > 0);
      const metrics = m.metrics as Rec;
      assert.equal(typeof metrics.newLast24h, 'number');
      assert.ok(metrics.heatIndex === null || typeof metrics.heatIndex === 'number');
    }
    assert.ok(official.some((m) => m.subscriptionMuted === true));
    assert.ok(official.every((m) => typeof m.subscribedAt === 'string'));
    assert.ok(own.every((m) => typeof m.pushOnDevelopmentUpdate === 'boolean'));
  });

  it('answers the home feed, metrics summary and gate tape from the user’s monitors only', async () => {
    const feed = data<{ items: Rec[]; todayCount: number }>(
      await t.api('GET', '/users/me/home-feed?recentHours=24', { token }),
    );
    assert.ok(feed.items.length > 0);
    assert.equal(typeof feed.todayCount, 'number');
    const ids = new Set(monitors.map((m) => m.id));
    assert.ok(
      feed.items.every(
        (item) =>
          ids.has(item.monitorId) && typeof item.monitorTitle === 'string' && Array.isArray(item.sourcePreviews),
      ),
    );
    const summary = data<{ gateStats: { total: number; drop: number } }>(
      await t.api('GET', '/monitors/metrics-summary?recentHours=24', { token }),
    );
    assert.ok(summary.gateStats.total >= summary.gateStats.drop);
    assert.ok(summary.gateStats.total > 0);
    const tape = data<{ items: Rec[] }>(await t.api('GET', '/monitors/gate-tape', { token }));
    assert.ok(tape.items.length > 0 && tape.items.length <= 20);
    assert.ok(
      tape.items.every((item) => ids.has(item.monitorId) && (item.action === 'wake' || item.action === 'drop')),
    );

    const stranger = await registerUser(t);
    const empty = data<{ items: Rec[]; todayCount: number }>(
      await t.api('GET', '/users/me/home-feed?recentHours=24', { token: stranger.token }),
    );
    assert.deepEqual(empty, { items: [], todayCount: 0 });
    assert.deepEqual(data(await t.api('GET', '/monitors/gate-tape', { token: stranger.token })), { items: [] });
  });

  it('pages developments, decisions and finds a development and a decision by alert', async () => {
    const monitor = monitors.find((m) => !m.isOfficial)!;
    const id = String(monitor.id);
    const page1 = data<{ items: Rec[]; total: number }>(
      await t.api('GET', `/monitors/${id}/developments?page=1&pageSize=5&recentHours=2160&sort=updated`, { token }),
    );
    assert.equal(page1.items.length, Math.min(5, page1.total));
    assert.ok(page1.total > 5, `expected weeks of developments, got ${page1.total}`);
    const times = page1.items.map((d) => String(d.lastMeaningfulAt));
    assert.deepEqual(times, [...times].sort().reverse(), 'sort=updated orders by the last material update');
    const page2 = data<{ items: Rec[] }>(
      await t.api('GET', `/monitors/${id}/developments?page=2&pageSize=5&recentHours=2160&sort=updated`, { token }),
    );
    assert.ok(page2.items.every((d) => !page1.items.some((e) => e.id === d.id)));
    const development = page1.items[0];
    for (const field of [
      'title',
      'summary',
      'createdAt',
      'evidenceItemIds',
      'sourcePreviews',
      'updates',
      'primarySourceDisplayName',
    ]) {
      assert.ok(field in development, field);
    }

    const wakes = data<{ items: Rec[]; total: number }>(
      await t.api('GET', `/monitors/${id}/gate-decisions?page=1&pageSize=30&recentHours=2160&action=wake`, { token }),
    );
    assert.ok(
      wakes.items.length > 0 && wakes.items.every((d) => d.finalAction === 'wake' && typeof d.alertId === 'string'),
    );
    const drops = data<{ items: Rec[]; total: number }>(
      await t.api('GET', `/monitors/${id}/gate-decisions?recentHours=2160&action=drop`, { token }),
    );
    assert.ok(drops.items.every((d) => d.finalAction === 'drop' && !('alertId' in d)));
    const all = data<{ total: number }>(
      await t.api('GET', `/monitors/${id}/gate-decisions?recentHours=2160`, { token }),
    );
    assert.equal(all.total, wakes.total + drops.total);
    const decision = wakes.items[0];
    const stages = decision.stages as Rec[];
    assert.deepEqual(
      stages.map((s) => s.stage),
      ['bound_source', 'semantic', 'rule', 'admission', 'llm'],
    );
    assert.ok(stages.every((s) => typeof s.action === 'string'));

    const alertId = String(decision.alertId);
    const alert = data<Rec>(await t.api('GET', `/monitors/${id}/alerts/${alertId}`, { token }));
    assert.equal(alert.decisionId, decision.id);
    const byAlert = data<Rec>(await t.api('GET', `/monitors/${id}/developments/by-alert/${alertId}`, { token }));
    assert.ok((byAlert.evidenceItemIds as string[]).length > 0);
    const single = data<Rec>(await t.api('GET', `/monitors/${id}/gate-decisions/${String(decision.id)}`, { token }));
    assert.deepEqual(single, decision);

    for (const path of [
      `/monitors/${id}/alerts/nope`,
      `/monitors/${id}/developments/by-alert/nope`,
      `/monitors/${id}/gate-decisions/nope`,
      '/monitors/nope/developments',
    ]) {
      const answer = await t.api('GET', path, { token });
      assert.equal(answer.status, 404, path);
      assert.equal(answer.body.code, 404);
    }
    const other = monitors.find((m) => m.id !== id && !m.isOfficial)!;
    assert.equal(
      (await t.api('GET', `/monitors/${String(other.id)}/alerts/${alertId}`, { token })).status,
      404,
      'an alert belongs to its own monitor',
    );
  });

  it('answers the weekly brief with its meta data', async () => {
    const monitor = monitors.find((m) => !m.isOfficial)!;
    const intel = data<Rec>(
      await t.api('GET', `/monitors/${String(monitor.id)}/intelligence?recentHours=168&briefProfile=weekly_rolling`, {
        token,
      }),
    );
    assert.equal(intel.monitorId, monitor.id);
    assert.equal(intel.intelligenceReady, true);
    assert.ok((intel.weeklyBrief as string[]).length > 0);
    const meta = intel.briefMeta as Rec;
    assert.ok(meta.runId && meta.completedAt);
    assert.ok(['escalation', 'new_development', 'de_escalation', 'no_change'].includes(String(meta.changeType)));
    assert.match(String(meta.periodKey), /:168h$/);
    assert.equal(meta.windowLabel, 'rolling_hours:168');
  });

  it('refuses writes to an official monitor with OFFICIAL_MONITOR_FORK_REQUIRED', async () => {
    const official = monitors.find((m) => m.isOfficial)!;
    const id = String(official.id);
    const writes: Array<[string, string, unknown]> = [
      ['PATCH', `/monitors/${id}/topic-scope`, { focus: [], exclude: [], notes: '' }],
      ['PATCH', `/monitors/${id}/judge`, { quoteMaxLength: 4000, criteriaPrompt: 'x' }],
      ['POST', `/monitors/${id}/judge/reset-criteria-prompt`, undefined],
      ['PATCH', `/monitors/${id}/push-preference`, { pushOnDevelopmentUpdate: true }],
      ['DELETE', `/monitors/${id}`, undefined],
    ];
    for (const [method, path, body] of writes) {
      const answer = await t.api(method, path, { token, body });
      assert.equal(answer.status, 403, `${method} ${path}`);
      assert.equal(answer.body.code, 403);
      assert.match(String(answer.body.message), /OFFICIAL_MONITOR_FORK_REQUIRED/);
    }
    const detail = data<Rec>(await t.api('GET', `/monitors/${id}`, { token }));
    assert.deepEqual(detail.topicScope, { focus: [], exclude: [], notes: '' });
  });
});

describe('official catalogue and subscriptions', () => {
  let t: TestService;
  before(async () => {
    t = await startTestService({ seed: 'demo' });
  });
  after(() => t.close());

  it('takes a new user from no monitors to a subscription, mute, push and unsubscribe', async () => {
    const u = await registerUser(t);
    assert.deepEqual(data(await t.api('GET', '/monitors/has-any', { token: u.token })), { hasMonitors: false });
    const catalogue = data<Rec[]>(await t.api('GET', '/monitors/official', { token: u.token }));
    assert.equal(catalogue.length, 10);
    assert.ok(
      catalogue.every((e) => e.subscribed === false && e.subscribedAt === null && typeof e.sourceCount === 'number'),
    );
    const id = String(catalogue[3].id);

    const subscribed = data<Rec>(await t.api('POST', `/monitors/${id}/subscribe`, { token: u.token }));
    assert.equal(subscribed.muted, false);
    assert.equal(typeof subscribed.subscribedAt, 'string');
    const again = data<Rec>(await t.api('POST', `/monitors/${id}/subscribe`, { token: u.token }));
    assert.equal(again.subscribedAt, subscribed.subscribedAt, 'subscribing twice keeps one subscription');
    assert.deepEqual(data(await t.api('GET', '/monitors/has-any', { token: u.token })), { hasMonitors: true });
    const list = data<Rec[]>(await t.api('GET', '/monitors', { token: u.token }));
    assert.deepEqual(
      list.map((m) => m.id),
      [id],
    );
    assert.equal(list[0].isOfficial, true);
    assert.equal(
      data<Rec[]>(await t.api('GET', '/monitors/official', { token: u.token })).find((e) => e.id === id)?.subscribed,
      true,
    );

    assert.deepEqual(
      data(await t.api('PATCH', `/monitors/${id}/subscription`, { token: u.token, body: { muted: true } })),
      {
        monitorId: id,
        muted: true,
        pushOnDevelopmentUpdate: false,
      },
    );
    const push = data<Rec>(
      await t.api('PATCH', `/monitors/${id}/subscription`, { token: u.token, body: { pushOnDevelopmentUpdate: true } }),
    );
    assert.equal(push.pushOnDevelopmentUpdate, true);
    assert.equal(push.muted, true);
    for (const body of [{}, { muted: true, pushOnDevelopmentUpdate: false }, { muted: 'yes' }]) {
      assert.equal(
        (await t.api('PATCH', `/monitors/${id}/subscription`, { token: u.token, body })).status,
        400,
        JSON.stringify(body),
      );
    }
    const detail = data<Rec>(await t.api('GET', `/monitors/${id}`, { token: u.token }));
    assert.equal(detail.subscriptionMuted, true);
    assert.equal(detail.subscriptionPushOnDevelopmentUpdate, true);

    assert.equal((await t.api('DELETE', `/monitors/${id}/subscription`, { token: u.token })).status, 200);
    assert.equal((await t.api('DELETE', `/monitors/${id}/subscription`, { token: u.token })).status, 404);
    assert.equal(
      (await t.api('PATCH', `/monitors/${id}/subscription`, { token: u.token, body: { muted: false } })).status,
      404,
    );
    assert.deepEqual(data(await t.api('GET', '/monitors', { token: u.token })), []);
    assert.equal((await t.api('POST', '/monitors/unknown-id/subscribe', { token: u.token })).status, 404);
  });

  it('records the onboarding skip', async () => {
    const u = await registerUser(t);
    const skipped = data<Rec>(await t.api('POST', '/users/me/official-onboarding/skip', { token: u.token }));
    assert.equal(skipped._id, u.user.id);
    assert.equal(data<Rec>(await t.api('GET', '/users/me', { token: u.token })).officialOnboardingSkipped, true);
  });
});

describe('creating and editing an own monitor', () => {
  let t: TestService;
  let a: Awaited<ReturnType<typeof registerUser>>;
  let b: Awaited<ReturnType<typeof registerUser>>;
  before(async () => {
    t = await startTestService({ createStepMs: 40, createFailMarker: '[fail-creation]' });
    a = await registerUser(t);
    b = await registerUser(t);
  });
  after(() => t.close());

  async function follow(token: string, id: string): Promise<{ steps: string[]; final: Rec }> {
    const steps: string[] = [];
    const final = await waitFor(
      'creation to end',
      async () => {
        const status = data<Rec>(await t.api('GET', `/monitors/${id}/create-status`, { token }));
        if (steps.at(-1) !== status.createStep) steps.push(String(status.createStep));
        return status.createStatus === 'processing' ? undefined : status;
      },
      10_000,
    );
    return { steps, final };
  }

  it('moves a topic sentence through the creation steps to a ready monitor with a baseline', async () => {
    const created = await t.api('POST', '/monitors', {
      token: a.token,
      body: { topic: '  Battery recycling rules in the European Union  ' },
    });
    assert.equal(created.status, 200);
    const { id, createStep } = data<{ id: string; createStep: string }>(created);
    assert.equal(createStep, 'understand');
    const { steps, final } = await follow(a.token, id);
    assert.deepEqual(final, { createStatus: 'ready', createStep: 'done' });
    const order = steps.map((s) => CREATE_STEPS.indexOf(s as (typeof CREATE_STEPS)[number]));
    assert.ok(
      order.every((n, i) => n >= 0 && (i === 0 || n > order[i - 1])),
      `steps out of order: ${steps.join(',')}`,
    );

    const detail = data<Rec>(await t.api('GET', `/monitors/${id}`, { token: a.token }));
    assert.equal(detail.title, 'Battery recycling rules in the European Union');
    assert.ok(String(detail.description).length > 0);
    assert.ok((detail.keywords as string[]).includes('battery'));
    assert.ok((detail.sourceIds as string[]).length > 0);
    assert.ok(String(detail.criteriaPromptDefault).length > 0);
    assert.deepEqual(detail.judge, { quoteMaxLength: 4000, criteriaPrompt: '' });
    assert.equal(detail.baselineStatus, 'complete');
    const intel = data<Rec>(
      await t.api('GET', `/monitors/${id}/intelligence?recentHours=168&briefProfile=weekly_rolling`, {
        token: a.token,
      }),
    );
    assert.equal(intel.intelligenceReady, true);
    assert.ok(intel.briefMeta);
    const developments = data<{ total: number }>(
      await t.api('GET', `/monitors/${id}/developments?recentHours=2160&pageSize=50`, { token: a.token }),
    );
    assert.ok(developments.total > 0, 'the creation backfills baseline developments');
    const wakes = data<{ items: Rec[] }>(
      await t.api('GET', `/monitors/${id}/gate-decisions?action=wake`, { token: a.token }),
    );
    assert.ok(wakes.items.some((d) => (d.stages as Rec[]).some((s) => s.reasonCode === 'bootstrap_backfill')));
    // Backfilled history raises no notifications.
    assert.deepEqual(data(await t.api('GET', '/notifications/unread-count', { token: a.token })), { count: 0 });
  });

  it('refuses meaningless and malformed topics at once, creating nothing', async () => {
    const before = data<Rec[]>(await t.api('GET', '/monitors', { token: a.token })).length;
    for (const topic of ['!!! ??? 1234', '  news  ', '……！？', 'the']) {
      const answer = await t.api('POST', '/monitors', { token: a.token, body: { topic } });
      assert.equal(answer.status, 400, topic);
      assert.equal(answer.body.message, 'topic_not_meaningful', topic);
    }
    for (const body of [{ topic: '   ' }, { topic: 'x'.repeat(501) }, { topic: 42 }, {}, { topic: ['a'] }]) {
      const answer = await t.api('POST', '/monitors', { token: a.token, body });
      assert.equal(answer.status, 400, JSON.stringify(body).slice(0, 40));
      assert.match(String(answer.body.message), /topic/);
    }
    assert.equal(data<Rec[]>(await t.api('GET', '/monitors', { token: a.token })).length, before);
  });

  it('fails a creation whose topic carries the configured failure marker, and keeps it listed', async () => {
    const topic = 'Port congestion in Rotterdam [fail-creation]';
    const { id } = data<{ id: string }>(await t.api('POST', '/monitors', { token: a.token, body: { topic } }));
    const { final } = await follow(a.token, id);
    assert.deepEqual(final, { createStatus: 'failed', createStep: 'backfill', createError: 'backfill_failed' });
    const listed = data<Rec[]>(await t.api('GET', '/monitors', { token: a.token })).find((m) => m.id === id);
    assert.equal(listed?.createStatus, 'failed', 'a failed monitor stays listed');
    assert.equal((await t.api('DELETE', `/monitors/${id}`, { token: a.token })).status, 200);
  });

  it('saves topic scope, judge, push preference and resets the criteria prompt, within limits', async () => {
    const { id } = data<{ id: string }>(
      await t.api('POST', '/monitors', { token: a.token, body: { topic: '新能源电池回收政策与标准' } }),
    );
    await follow(a.token, id);
    const scope = data<Rec>(
      await t.api('PATCH', `/monitors/${id}/topic-scope`, {
        token: a.token,
        body: { focus: [' 回收标准 ', ''], exclude: ['招聘'], notes: '只看政策' },
      }),
    );
    assert.deepEqual(scope.topicScope, { focus: ['回收标准'], exclude: ['招聘'], notes: '只看政策' });
    const bad: unknown[] = [
      { focus: Array.from({ length: 13 }, (_, i) => `t${i}`), exclude: [], notes: '' },
      { focus: ['x'.repeat(201)], exclude: [], notes: '' },
      { focus: [], exclude: [], notes: 'x'.repeat(1001) },
      { focus: 'one', exclude: [], notes: '' },
      { focus: [1], exclude: [], notes: '' },
      { exclude: [], notes: '' },
    ];
    for (const body of bad)
      assert.equal(
        (await t.api('PATCH', `/monitors/${id}/topic-scope`, { token: a.token, body })).status,
        400,
        JSON.stringify(body).slice(0, 60),
      );

    const judge = data<Rec>(
      await t.api('PATCH', `/monitors/${id}/judge`, {
        token: a.token,
        body: { quoteMaxLength: 350, criteriaPrompt: '只有官方发布才推送' },
      }),
    );
    assert.deepEqual(judge.judge, { quoteMaxLength: 350, criteriaPrompt: '只有官方发布才推送' });
    for (const body of [
      { quoteMaxLength: 9000, criteriaPrompt: '' },
      { quoteMaxLength: 100, criteriaPrompt: '' },
      { quoteMaxLength: '350', criteriaPrompt: '' },
      { quoteMaxLength: 350.5, criteriaPrompt: '' },
      { quoteMaxLength: 350, criteriaPrompt: 'x'.repeat(2001) },
    ]) {
      assert.equal(
        (await t.api('PATCH', `/monitors/${id}/judge`, { token: a.token, body })).status,
        400,
        JSON.stringify(body).slice(0, 60),
      );
    }
    const reset = data<Rec>(await t.api('POST', `/monitors/${id}/judge/reset-criteria-prompt`, { token: a.token }));
    assert.deepEqual(reset.judge, { quoteMaxLength: 350, criteriaPrompt: reset.criteriaPromptDefault });

    const push = data<Rec>(
      await t.api('PATCH', `/monitors/${id}/push-preference`, {
        token: a.token,
        body: { pushOnDevelopmentUpdate: true },
      }),
    );
    assert.equal(push.pushOnDevelopmentUpdate, true);
    assert.equal(
      (
        await t.api('PATCH', `/monitors/${id}/push-preference`, {
          token: a.token,
          body: { pushOnDevelopmentUpdate: 'true' },
        })
      ).status,
      400,
    );
  });

  it('never shows one user’s monitor to another, and deletes it with its data', async () => {
    const { id } = data<{ id: string }>(
      await t.api('POST', '/monitors', { token: a.token, body: { topic: 'Drone delivery permits in Singapore' } }),
    );
    await follow(a.token, id);
    const decisions = data<{ items: Rec[] }>(await t.api('GET', `/monitors/${id}/gate-decisions`, { token: a.token }));
    const decisionId = String(decisions.items[0].id);
    const foreign: Array<[string, string, unknown]> = [
      ['GET', `/monitors/${id}`, undefined],
      ['GET', `/monitors/${id}/create-status`, undefined],
      ['GET', `/monitors/${id}/intelligence`, undefined],
      ['GET', `/monitors/${id}/developments`, undefined],
      ['GET', `/monitors/${id}/gate-decisions`, undefined],
      ['GET', `/monitors/${id}/gate-decisions/${decisionId}`, undefined],
      ['GET', `/monitors/${id}/feed-items`, undefined],
      ['PATCH', `/monitors/${id}/topic-scope`, { focus: [], exclude: [], notes: '' }],
      ['PATCH', `/monitors/${id}/judge`, { quoteMaxLength: 4000, criteriaPrompt: '' }],
      ['PATCH', `/monitors/${id}/push-preference`, { pushOnDevelopmentUpdate: true }],
      ['POST', `/monitors/${id}/judge/reset-criteria-prompt`, undefined],
      ['POST', `/monitors/${id}/subscribe`, undefined],
      ['DELETE', `/monitors/${id}`, undefined],
    ];
    for (const [method, path, body] of foreign) {
      const answer = await t.api(method, path, { token: b.token, body });
      assert.equal(answer.status, 404, `${method} ${path}`);
    }
    assert.ok(!data<Rec[]>(await t.api('GET', '/monitors', { token: b.token })).some((m) => m.id === id));

    assert.equal((await t.api('DELETE', `/monitors/${id}`, { token: a.token })).status, 200);
    assert.equal((await t.api('GET', `/monitors/${id}`, { token: a.token })).status, 404);
    const left = t.service.app.db.prepare('SELECT COUNT(*) AS n FROM gate_decisions WHERE monitor_id = ?').get(id) as {
      n: number;
    };
    assert.equal(left.n, 0);
  });
});

describe('the timeline benchmark monitor', () => {
  it('is added to the demo account with exactly the asked number of developments', async () => {
    const t = await startTestService({ seed: 'demo', benchDevelopments: 40 });
    try {
      const token = await demoToken(t);
      const bench = data<Rec[]>(await t.api('GET', '/monitors', { token })).find(
        (m) => m.title === 'Timeline benchmark',
      );
      assert.ok(bench);
      assert.equal(bench.baselineStatus, 'complete');
      const list = data<{ total: number }>(
        await t.api('GET', `/monitors/${String(bench.id)}/developments?recentHours=2160&pageSize=50`, { token }),
      );
      assert.equal(list.total, 40);
      const intel = data<Rec>(await t.api('GET', `/monitors/${String(bench.id)}/intelligence`, { token }));
      assert.ok(intel.briefMeta);
    } finally {
      await t.close();
    }
  });
});
