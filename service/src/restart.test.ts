import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { demoToken, registerUser, startTestService, waitFor, type TestService } from './testing.ts';

type Rec = Record<string, unknown>;
const data = <T = Rec>(answer: { body: { data?: unknown } }) => answer.body.data as T;

describe('a restart keeps what was written', () => {
  let t: TestService;
  before(async () => {
    t = await startTestService({ seed: 'demo', createStepMs: 20 });
  });
  after(() => t.close());

  it('keeps accounts, sessions, monitors, subscriptions, read marks, devices and pending codes', async () => {
    const demo = await demoToken(t);
    const user = await registerUser(t);
    await t.api('PUT', '/users/me/profile', {
      token: user.token,
      body: { username: 'Before Restart', timeZone: 'Asia/Seoul', locale: 'ko' },
    });
    const { id: monitorId } = data<{ id: string }>(
      await t.api('POST', '/monitors', { token: user.token, body: { topic: 'Semiconductor tariffs in Korea' } }),
    );
    await waitFor('the monitor to be ready', async () =>
      data<Rec>(await t.api('GET', `/monitors/${monitorId}/create-status`, { token: user.token })).createStatus ===
      'ready'
        ? true
        : undefined,
    );
    await t.api('PATCH', `/monitors/${monitorId}/topic-scope`, {
      token: user.token,
      body: { focus: ['tariffs'], exclude: [], notes: 'kept' },
    });
    const official = data<Rec[]>(await t.api('GET', '/monitors/official', { token: user.token }))[0];
    await t.api('POST', `/monitors/${String(official.id)}/subscribe`, { token: user.token });
    await t.api('POST', '/devices/register', {
      token: user.token,
      body: {
        deviceId: 'dev-1',
        platform: 'linux',
        channel: 'desktop_ws',
        appVersion: '0.1.0',
        osVersion: 'linux',
        notificationEnabled: true,
      },
    });
    const unread = data<{ items: Rec[] }>(
      await t.api('GET', '/notifications?unreadOnly=true&pageSize=1', { token: demo }),
    );
    const notificationId = String(unread.items[0].id);
    await t.api('PATCH', `/notifications/${notificationId}/read`, { token: demo });
    const countBefore = data<{ count: number }>(
      await t.api('GET', '/notifications/unread-count', { token: demo }),
    ).count;
    await t.api('POST', '/auth/login/send-code', { body: { email: user.email } });
    const pendingCode = t.latestCode(user.email);
    const developmentsBefore = data<{ total: number }>(
      await t.api('GET', `/monitors/${monitorId}/developments`, { token: user.token }),
    ).total;

    await t.restart();

    const me = data<Rec>(await t.api('GET', '/users/me', { token: user.token }));
    assert.equal(me.username, 'Before Restart');
    assert.equal(me.locale, 'ko');
    const monitors = data<Rec[]>(await t.api('GET', '/monitors', { token: user.token }));
    assert.deepEqual(monitors.map((m) => m.id).sort(), [monitorId, String(official.id)].sort());
    const detail = data<Rec>(await t.api('GET', `/monitors/${monitorId}`, { token: user.token }));
    assert.equal(detail.createStatus, 'ready');
    assert.deepEqual(detail.topicScope, { focus: ['tariffs'], exclude: [], notes: 'kept' });
    assert.equal(
      data<{ total: number }>(await t.api('GET', `/monitors/${monitorId}/developments`, { token: user.token })).total,
      developmentsBefore,
    );
    assert.equal((await t.api('POST', '/devices/dev-1/heartbeat', { token: user.token })).status, 200);
    assert.equal(
      typeof data<Rec>(await t.api('GET', `/notifications/${notificationId}`, { token: demo })).readAt,
      'string',
    );
    assert.equal(
      data<{ count: number }>(await t.api('GET', '/notifications/unread-count', { token: demo })).count,
      countBefore,
    );
    const otp = await t.api('POST', '/auth/login/otp', { body: { email: user.email, code: pendingCode } });
    assert.equal(otp.status, 200, 'a code issued before the restart still verifies');
    const users = t.service.app.db.prepare('SELECT COUNT(*) AS n FROM users').get() as { n: number };
    assert.equal(users.n, 2, 'the demo data are not written a second time');
  });
});
