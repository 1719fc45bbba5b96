import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { registerUser, startTestService, type TestService } from '../testing.ts';

type Rec = Record<string, unknown>;
const data = <T = Rec>(answer: { body: { data?: unknown } }) => answer.body.data as T;

describe('start-up configuration and client updates', () => {
  it('answers init-config without a session, with community channels from the settings', async () => {
    const plain = await startTestService();
    try {
      const answer = await plain.api('GET', '/app/init-config');
      assert.equal(answer.status, 200);
      assert.deepEqual(answer.body, {
        code: 200,
        data: {
          monitor: { defaultMinCosine: 0.46, defaultJudge: { quoteMaxLength: 4000, criteriaPrompt: '' } },
          app: { defaultTimezone: 'Asia/Shanghai', defaultLocale: 'en' },
          community: { enabled: false, channels: [] },
        },
      });
    } finally {
      await plain.close();
    }
    const community = await startTestService({
      community: { enabled: true, channels: [{ id: 'whatsapp', actionUrl: 'https://wa.example.com/group' }] },
    });
    try {
      const config = data<{ community: Rec }>(await community.api('GET', '/app/init-config'));
      assert.deepEqual(config.community, {
        enabled: true,
        channels: [{ id: 'whatsapp', actionUrl: 'https://wa.example.com/group' }],
      });
    } finally {
      await community.close();
    }
  });

  it('answers none, soft or force by the configured versions', async () => {
    const t = await startTestService({
      clientUpdate: {
        latestVersion: '1.4.0',
        minimumVersion: '1.2.0',
        releaseNotes: 'Faster start',
        storeUrl: 'https://norvale.example.com/download',
        softSnoozeHours: 12,
      },
    });
    try {
      const ask = async (version: string) =>
        data<Rec>(await t.api('GET', `/app/client-update?platform=linux&version=${encodeURIComponent(version)}`));
      assert.deepEqual(await ask('1.4.0'), { status: 'none', latestVersion: '1.4.0' });
      assert.equal((await ask('1.10.0')).status, 'none', 'versions compare numerically');
      assert.deepEqual(await ask('1.3.9'), {
        status: 'soft',
        latestVersion: '1.4.0',
        releaseNotes: 'Faster start',
        storeUrl: 'https://norvale.example.com/download',
        softSnoozeHours: 12,
      });
      assert.equal((await ask('1.1.7')).status, 'force');
      for (const query of [
        'platform=linux',
        'version=1.0.0',
        'platform=linux&version=latest',
        'platform=linux&version=',
      ]) {
        assert.equal((await t.api('GET', `/app/client-update?${query}`)).status, 400, query);
      }
    } finally {
      await t.close();
    }
    const none = await startTestService();
    try {
      assert.equal(data<Rec>(await none.api('GET', '/app/client-update?platform=macos&version=0.1.0')).status, 'none');
    } finally {
      await none.close();
    }
  });
});

describe('devices', () => {
  let t: TestService;
  before(async () => {
    t = await startTestService();
  });
  after(() => t.close());

  it('registers a device, takes heartbeats, and keeps devices per user', async () => {
    const a = await registerUser(t);
    const b = await registerUser(t);
    const body = {
      deviceId: 'dev/1 é',
      platform: 'linux',
      channel: 'desktop_ws',
      appVersion: '0.1.0',
      osVersion: 'linux',
      notificationEnabled: true,
    };
    assert.equal((await t.api('POST', '/devices/register', { body })).status, 401);
    const registered = await t.api('POST', '/devices/register', { token: a.token, body });
    assert.equal(registered.status, 200);
    assert.equal(data<Rec>(registered).deviceId, body.deviceId);
    assert.equal(
      (await t.api('POST', '/devices/register', { token: a.token, body: { ...body, appVersion: '0.2.0' } })).status,
      200,
      'registering again updates',
    );
    const id = encodeURIComponent(body.deviceId);
    const beat = await t.api('POST', `/devices/${id}/heartbeat`, { token: a.token });
    assert.equal(beat.status, 200);
    assert.equal(data<Rec>(beat).deviceId, body.deviceId);
    assert.equal(
      (await t.api('POST', `/devices/${id}/heartbeat`, { token: b.token })).status,
      404,
      "another user's device",
    );
    assert.equal((await t.api('POST', '/devices/unknown/heartbeat', { token: a.token })).status, 404);
    for (const broken of [
      { ...body, notificationEnabled: 'true' },
      { ...body, deviceId: '' },
      { ...body, deviceId: 'x'.repeat(200) },
      { ...body, platform: undefined },
    ]) {
      assert.equal(
        (await t.api('POST', '/devices/register', { token: a.token, body: broken })).status,
        400,
        JSON.stringify(broken).slice(0, 60),
      );
    }
  });
});
