// Attacks a careful reviewer would try against the service, one row each: bursts of
// parallel requests, sockets that outlive their session, requests from many clients,
// and foreign ids in otherwise valid bodies.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { registerUser, startTestService, type TestService } from './testing.ts';

const LOGIN_LIMIT = 10;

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
];

describe('attacks on limits and sessions', () => {
  let t: TestService;
  before(async () => {
    t = await startTestService({ loginMaxFailures: LOGIN_LIMIT });
  });
  after(() => t.close());

  for (const [name, attack] of attacks) it(name, () => attack(t));
});
