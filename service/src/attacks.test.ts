// Attacks a careful reviewer would try against the service, one row each: bursts of
// parallel requests, sockets that outlive their session, requests from many clients,
// and foreign ids in otherwise valid bodies.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';
import { io, type Socket } from 'socket.io-client';
import { impersonate } from './admin.ts';
import { tokenHash } from './security.ts';
import type { Settings } from './settings.ts';
import { registerUser, startTestService, type TestService } from './testing.ts';

const LOGIN_LIMIT = 10;
const sockets: Socket[] = [];

/** Opens a notification socket and answers once the service has accepted it. */
async function openSocket(t: TestService, token: string): Promise<Socket> {
  const socket = io(`${t.url}/notifications`, {
    path: '/socket.io',
    auth: { token },
    transports: ['websocket'],
    reconnection: false,
    forceNew: true,
  });
  sockets.push(socket);
  await new Promise<void>((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return socket;
}

/** Answers the time at which the service ended the socket; fails when it is still open after `timeoutMs`. */
function serverDisconnect(socket: Socket, timeoutMs = 5000): Promise<number> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the socket is still open after ${timeoutMs} ms`)), timeoutMs);
    socket.once('disconnect', (reason) => {
      clearTimeout(timer);
      if (reason === 'io server disconnect') resolve(Date.now());
      else reject(new Error(`the socket closed for another reason: ${reason}`));
    });
  });
}

const signIn = (t: TestService, account: string, password: string, from?: string) =>
  t.api('POST', '/auth/login', { body: { account, password }, from });

/** Each attack: what it tries, the settings of its own fresh service, and the attack. */
const attacks: Array<[string, Partial<Settings>, (t: TestService) => Promise<void>]> = [
  [
    'a burst of parallel wrong passwords checks at most the limit, and the right one after it is refused',
    { loginMaxFailures: LOGIN_LIMIT },
    async (t) => {
      const { email, password } = await registerUser(t);
      const burst = await Promise.all(Array.from({ length: 100 }, (_, i) => signIn(t, email, `wrong-guess-${i}`)));
      const statuses = burst.map((answer) => answer.status);
      // Every 401 is a password that was checked; everything else must be refused before the check.
      const checked = statuses.filter((status) => status === 401).length;
      assert.ok(checked <= LOGIN_LIMIT, `${checked} passwords checked against a limit of ${LOGIN_LIMIT}`);
      assert.equal(checked + statuses.filter((status) => status === 429).length, 100, statuses.join(','));
      const right = await signIn(t, email, password);
      assert.equal(right.status, 429);
      assert.match(String(right.body.message), /Too many failed sign-in attempts/);
    },
  ],
  [
    'a socket is closed within a second of its token expiring, while HTTP already answers 401',
    {},
    async (t) => {
      const { token } = await registerUser(t);
      // Time enough to connect on a busy machine before the token runs out.
      const expiresAt = Date.now() + 2000;
      t.service.app.db
        .prepare('UPDATE tokens SET expires_at = ? WHERE hash = ?')
        .run(new Date(expiresAt).toISOString(), tokenHash(token));
      const socket = await openSocket(t, token);
      const closedAt = await serverDisconnect(socket);
      assert.ok(closedAt >= expiresAt && closedAt - expiresAt < 1000, `closed ${closedAt - expiresAt} ms after expiry`);
      assert.equal((await t.api('GET', '/users/me', { token })).status, 401);
    },
  ],
  [
    'a password reset ends every session of the account, impersonation included, and closes their sockets within a second',
    {},
    async (t) => {
      const { email, token } = await registerUser(t);
      const exchanged = await t.api('POST', '/auth/impersonate/exchange', {
        body: { code: impersonate(t.service.app, email).code },
      });
      const viewAs = (exchanged.body.data as { access_token: string }).access_token;
      const closed = await Promise.all([openSocket(t, token), openSocket(t, viewAs)]).then((open) =>
        open.map((socket) => serverDisconnect(socket)),
      );
      await t.api('POST', '/auth/password-reset/send-code', { body: { email } });
      const reset = await t.api('POST', '/auth/password-reset/confirm', {
        body: { email, code: t.latestCode(email), newPassword: 'taken-back' },
      });
      const resetAt = Date.now();
      assert.equal(reset.status, 200);
      for (const closedAt of await Promise.all(closed))
        assert.ok(closedAt - resetAt < 1000, `closed ${closedAt - resetAt} ms after the reset`);
      assert.equal((await t.api('GET', '/users/me', { token: viewAs })).status, 401);
      assert.equal((await t.api('GET', '/users/me', { token })).status, 401);
    },
  ],
  [
    'wrong passwords from one client lock the password, and the owner still signs in by code from another',
    { loginMaxFailures: LOGIN_LIMIT },
    async (t) => {
      const { email, password, user } = await registerUser(t);
      for (let i = 0; i < LOGIN_LIMIT; i += 1)
        assert.equal((await signIn(t, email, `guess-${i}`, '127.0.0.2')).status, 401);
      assert.equal(
        (await signIn(t, email, password, '127.0.0.3')).status,
        429,
        'the account limit holds for every client',
      );
      assert.equal((await t.api('POST', '/auth/login/send-code', { body: { email }, from: '127.0.0.3' })).status, 200);
      const otp = await t.api('POST', '/auth/login/otp', {
        body: { email, code: t.latestCode(email) },
        from: '127.0.0.3',
      });
      assert.equal(otp.status, 200);
      assert.equal((otp.body.data as { user: { id: string } }).user.id, user.id);
    },
  ],
  [
    'one client guessing passwords across many accounts is refused past its own limit; other clients are not',
    { loginMaxFailures: LOGIN_LIMIT, clientLoginMaxFailures: 6 },
    async (t) => {
      const accounts = [await registerUser(t), await registerUser(t), await registerUser(t), await registerUser(t)];
      for (const { email } of accounts.slice(0, 3)) {
        for (let i = 0; i < 2; i += 1) assert.equal((await signIn(t, email, `guess-${i}`, '127.0.0.2')).status, 401);
      }
      const refused = await signIn(t, accounts[3].email, 'guess-0', '127.0.0.2');
      assert.equal(refused.status, 429);
      assert.match(String(refused.body.message), /Too many failed sign-in attempts/);
      assert.equal(
        (await signIn(t, accounts[3].email, accounts[3].password, '127.0.0.2')).status,
        429,
        'no password is checked for that client',
      );
      for (const { email, password } of accounts)
        assert.equal((await signIn(t, email, password, '127.0.0.3')).status, 200);
    },
  ],
  [
    'one client asking codes for many addresses is refused past its own limit, with the per-address answer',
    { clientCodeMaxPerHour: 5 },
    async (t) => {
      const addresses = Array.from({ length: 8 }, (_, i) => `spray-${i}@example.org`);
      const statuses = [];
      for (const email of addresses)
        statuses.push((await t.api('POST', '/auth/register/send-code', { body: { email }, from: '127.0.0.2' })).status);
      assert.deepEqual(statuses, [200, 200, 200, 200, 200, 429, 429, 429]);
      assert.equal(
        addresses.filter((email) => t.service.app.outbox.latest(email)).length,
        5,
        'nothing is sent past the limit',
      );
      // Asking for unknown addresses sends nothing but still counts.
      const hidden = await t.api('POST', '/auth/password-reset/send-code', {
        body: { email: 'nobody@example.org' },
        from: '127.0.0.2',
      });
      assert.equal(hidden.status, 429);
      assert.match(String(hidden.body.message), /Too many code requests/);
      assert.equal(
        (await t.api('POST', '/auth/register/send-code', { body: { email: addresses[7] }, from: '127.0.0.3' })).status,
        200,
      );
    },
  ],
  [
    'one client registering account after account is refused past its own limit, and keeps its code',
    { clientRegisterMaxPerHour: 2 },
    async (t) => {
      const register = async (email: string, from: string, code?: string) => {
        if (!code) {
          assert.equal((await t.api('POST', '/auth/register/send-code', { body: { email }, from })).status, 200);
          code = t.latestCode(email);
        }
        const answer = await t.api('POST', '/auth/register', {
          body: { email, code, password: 'secret1', confirmPassword: 'secret1', acceptTerms: true },
          from,
        });
        return { status: answer.status, message: String(answer.body.message), code };
      };
      // A failed registration does not count.
      assert.equal((await register('farm-0@example.org', '127.0.0.2', '000000')).status, 400);
      assert.equal((await register('farm-1@example.org', '127.0.0.2')).status, 200);
      assert.equal((await register('farm-2@example.org', '127.0.0.2')).status, 200);
      const third = await register('farm-3@example.org', '127.0.0.2');
      assert.equal(third.status, 429);
      assert.match(third.message, /Too many accounts registered/);
      assert.equal(
        (await register('farm-3@example.org', '127.0.0.3', third.code)).status,
        200,
        'the refused code was not spent',
      );
    },
  ],
  [
    'feedback naming an alert or a cluster of a monitor the user cannot read is refused with 404',
    { seed: 'demo' },
    async (t) => {
      const { token } = await registerUser(t);
      const db = t.service.app.db;
      const pick = (sql: string) => db.prepare(sql).get() as { id: string; monitorId: string };
      // The stranger may read official monitors, but not the demo account's own ones.
      const official = pick(
        'SELECT a.id, a.monitor_id AS monitorId FROM alerts a JOIN monitors m ON m.id = a.monitor_id WHERE m.is_official = 1 LIMIT 1',
      );
      const privateAlert = pick(
        'SELECT a.id, a.monitor_id AS monitorId FROM alerts a JOIN monitors m ON m.id = a.monitor_id WHERE m.is_official = 0 LIMIT 1',
      );
      const officialCluster = pick(
        'SELECT f.cluster_id AS id, f.monitor_id AS monitorId FROM feed_items f JOIN monitors m ON m.id = f.monitor_id WHERE m.is_official = 1 AND f.cluster_id IS NOT NULL LIMIT 1',
      );
      const privateCluster = pick(
        'SELECT f.cluster_id AS id, f.monitor_id AS monitorId FROM feed_items f JOIN monitors m ON m.id = f.monitor_id WHERE m.is_official = 0 AND f.cluster_id IS NOT NULL LIMIT 1',
      );
      const feedback = (fields: Record<string, string>) =>
        t.api('POST', '/feedback/monitor-quality', {
          token,
          body: {
            subjectType: 'monitor_overall',
            sourceSurface: 'monitor_overall',
            category: 'other',
            platform: 'web',
            appVersion: 'web',
            ...fields,
          },
        });
      const cases: Array<[string, Record<string, string>, number]> = [
        ['an alert of a monitor the user reads', { monitorId: official.monitorId, alertId: official.id }, 200],
        [
          'a cluster of a monitor the user reads',
          { monitorId: officialCluster.monitorId, clusterId: officialCluster.id },
          200,
        ],
        ["another account's alert", { monitorId: official.monitorId, alertId: privateAlert.id }, 404],
        ["another account's cluster", { monitorId: officialCluster.monitorId, clusterId: privateCluster.id }, 404],
        [
          "another account's alert on its own monitor",
          { monitorId: privateAlert.monitorId, alertId: privateAlert.id },
          404,
        ],
        ['an unknown alert', { monitorId: official.monitorId, alertId: 'no-such-alert' }, 404],
      ];
      for (const [name, fields, status] of cases) {
        const answer = await feedback(fields);
        assert.equal(answer.status, status, `${name}: ${JSON.stringify(answer.body)}`);
      }
    },
  ],
  [
    'a burst of device registrations stays within the cap, and a new device replaces the one unused for longest',
    { deviceMaxPerUser: 5 },
    async (t) => {
      const [owner, other] = [await registerUser(t), await registerUser(t)];
      const register = (token: string, deviceId: string) =>
        t.api('POST', '/devices/register', {
          token,
          body: {
            deviceId,
            platform: 'linux',
            channel: 'desktop_ws',
            appVersion: '0.1.0',
            osVersion: 'linux',
            notificationEnabled: true,
          },
        });
      const heartbeat = async (deviceId: string) =>
        (await t.api('POST', `/devices/${deviceId}/heartbeat`, { token: owner.token })).status;
      const count = (userId: string) =>
        (t.service.app.db.prepare('SELECT COUNT(*) AS n FROM devices WHERE user_id = ?').get(userId) as { n: number })
          .n;
      assert.equal((await register(other.token, 'other-device')).status, 200);
      const burst = await Promise.all(Array.from({ length: 40 }, (_, i) => register(owner.token, `burst-${i}`)));
      assert.ok(burst.every((answer) => answer.status === 200));
      assert.equal(count(owner.user.id), 5);

      // Five devices last seen one to five days ago; the one seen five days ago goes first.
      const kept = (
        t.service.app.db
          .prepare('SELECT device_id AS id FROM devices WHERE user_id = ? ORDER BY rowid')
          .all(owner.user.id) as Array<{ id: string }>
      ).map((row) => row.id);
      kept.forEach((id, i) => {
        const seen = new Date(Date.now() - (i + 1) * 86_400_000).toISOString();
        t.service.app.db
          .prepare('UPDATE devices SET last_seen_at = ? WHERE user_id = ? AND device_id = ?')
          .run(seen, owner.user.id, id);
      });
      assert.equal(
        (await register(owner.token, kept[0])).status,
        200,
        'a known device registers again without replacing any',
      );
      assert.equal(count(owner.user.id), 5);
      assert.equal((await register(owner.token, 'new-laptop')).status, 200);
      assert.equal(count(owner.user.id), 5);
      assert.equal(await heartbeat(kept[4]), 404, 'the device unused for longest was replaced');
      for (const id of ['new-laptop', ...kept.slice(0, 4)]) assert.equal(await heartbeat(id), 200, id);
      assert.equal(count(other.user.id), 1, "another account's devices are untouched");
    },
  ],
  [
    'feedback past the hourly limit is refused with 429; a duplicate is still recognised',
    { seed: 'demo', feedbackMaxPerHour: 3 },
    async (t) => {
      const [spammer, other] = [await registerUser(t), await registerUser(t)];
      const monitorId = (
        t.service.app.db.prepare('SELECT id FROM monitors WHERE is_official = 1 LIMIT 1').get() as { id: string }
      ).id;
      const send = (token: string, body: string) =>
        t.api('POST', '/feedback/monitor-quality', {
          token,
          body: {
            monitorId,
            subjectType: 'monitor_overall',
            sourceSurface: 'monitor_overall',
            category: 'other',
            body,
            platform: 'web',
            appVersion: 'web',
          },
        });
      const burst = await Promise.all(
        Array.from({ length: 10 }, (_, i) => send(spammer.token, `complaint number ${i}`)),
      );
      assert.equal(burst.filter((answer) => answer.status === 200).length, 3);
      const refused = burst.find((answer) => answer.status === 429);
      assert.match(String(refused?.body.message), /Too many feedback submissions/);
      const filed = burst.findIndex((answer) => answer.status === 200);
      const again = await send(spammer.token, `complaint number ${filed}`);
      assert.equal(again.status, 200);
      assert.equal((again.body.data as { duplicate: boolean }).duplicate, true);
      assert.equal((await send(other.token, 'complaint number 0')).status, 200, 'the limit is per account');
    },
  ],
];

describe('attacks on limits and sessions', () => {
  let running: TestService | undefined;
  after(async () => {
    for (const socket of sockets) socket.close();
    await running?.close();
  });

  for (const [name, settings, attack] of attacks) {
    it(name, async () => {
      running = await startTestService(settings);
      try {
        await attack(running);
      } finally {
        await running.close();
        running = undefined;
      }
    });
  }
});
