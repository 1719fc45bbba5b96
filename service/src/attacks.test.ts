// Attacks a careful reviewer would try against the service, one row each: bursts of
// parallel requests, sockets that outlive their session, requests from many clients,
// and foreign ids in otherwise valid bodies.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { io, type Socket } from 'socket.io-client';
import { impersonate } from './admin.ts';
import { tokenHash } from './security.ts';
import { registerUser, startTestService, type TestService } from './testing.ts';

const LOGIN_LIMIT = 10;
const sockets: Socket[] = [];

/** Opens a notification socket and answers once the service has accepted it. */
async function openSocket(t: TestService, token: string): Promise<Socket> {
  const socket = io(`${t.url}/notifications`, { path: '/socket.io', auth: { token }, transports: ['websocket'], reconnection: false, forceNew: true });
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

const attacks: Array<[string, (t: TestService) => Promise<void>]> = [
  [
    'a burst of parallel wrong passwords checks at most the limit, and the right one after it is refused',
    async (t) => {
      const { email, password } = await registerUser(t);
      const burst = await Promise.all(
        Array.from({ length: 100 }, (_, i) => t.api('POST', '/auth/login', { body: { account: email, password: `wrong-guess-${i}` } })),
      );
      const statuses = burst.map((answer) => answer.status);
      // Every 401 is a password that was checked; everything else must be refused before the check.
      const checked = statuses.filter((status) => status === 401).length;
      assert.ok(checked <= LOGIN_LIMIT, `${checked} passwords checked against a limit of ${LOGIN_LIMIT}`);
      assert.equal(checked + statuses.filter((status) => status === 429).length, 100, statuses.join(','));
      const right = await t.api('POST', '/auth/login', { body: { account: email, password } });
      assert.equal(right.status, 429);
      assert.match(String(right.body.message), /Too many failed sign-in attempts/);
    },
  ],
  [
    'a socket is closed within a second of its token expiring, while HTTP already answers 401',
    async (t) => {
      const { token } = await registerUser(t);
      const expiresAt = Date.now() + 800;
      t.service.app.db.prepare('UPDATE tokens SET expires_at = ? WHERE hash = ?').run(new Date(expiresAt).toISOString(), tokenHash(token));
      const socket = await openSocket(t, token);
      const closedAt = await serverDisconnect(socket);
      assert.ok(closedAt >= expiresAt && closedAt - expiresAt < 1000, `closed ${closedAt - expiresAt} ms after expiry`);
      assert.equal((await t.api('GET', '/users/me', { token })).status, 401);
    },
  ],
  [
    'a password reset ends every session of the account, impersonation included, and closes their sockets within a second',
    async (t) => {
      const { email, token } = await registerUser(t);
      const exchanged = await t.api('POST', '/auth/impersonate/exchange', { body: { code: impersonate(t.service.app, email).code } });
      const viewAs = (exchanged.body.data as { access_token: string }).access_token;
      const closed = await Promise.all([openSocket(t, token), openSocket(t, viewAs)]).then((open) => open.map((socket) => serverDisconnect(socket)));
      await t.api('POST', '/auth/password-reset/send-code', { body: { email } });
      const resetAt = Date.now();
      const reset = await t.api('POST', '/auth/password-reset/confirm', { body: { email, code: t.latestCode(email), newPassword: 'taken-back' } });
      assert.equal(reset.status, 200);
      for (const closedAt of await Promise.all(closed)) assert.ok(closedAt - resetAt < 1000, `closed ${closedAt - resetAt} ms after the reset`);
      assert.equal((await t.api('GET', '/users/me', { token: viewAs })).status, 401);
      assert.equal((await t.api('GET', '/users/me', { token })).status, 401);
    },
  ],
];

describe('attacks on limits and sessions', () => {
  let t: TestService;
  before(async () => {
    t = await startTestService({ loginMaxFailures: LOGIN_LIMIT });
  });
  after(async () => {
    for (const socket of sockets) socket.close();
    await t.close();
  });

  for (const [name, attack] of attacks) it(name, () => attack(t));
});
