import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { impersonate } from '../admin.ts';
import { registerUser, startTestService, type TestService } from '../testing.ts';

type SignIn = {
  access_token: string;
  user: { id: string; _id: string; email?: string; phone?: string; username: string; locale: string; timeZone: string };
};

describe('registration and e-mail sign-in', () => {
  let t: TestService;
  before(async () => {
    t = await startTestService({ loginMaxFailures: 3 });
  });
  after(() => t.close());

  it('registers with an e-mail code and signs in with the password', async () => {
    const sent = await t.api('POST', '/auth/register/send-code', { body: { email: '  New.User@Example.org ' } });
    assert.equal(sent.status, 200);
    assert.deepEqual(sent.body, { code: 200, data: { sent: true } });
    const entry = t.service.app.outbox.latest('new.user@example.org');
    assert.equal(entry?.channel, 'email');
    assert.match(entry?.code ?? '', /^\d{6}$/);
    // Codes only ever leave through the outbox, never in an answer.
    assert.ok(!JSON.stringify(sent.body).includes(entry!.code!));
    const ttl = Date.parse(entry!.expiresAt!) - Date.parse(entry!.at);
    assert.ok(Math.abs(ttl - 15 * 60_000) < 2000, `e-mail codes live 15 minutes, got ${ttl} ms`);

    const registered = await t.api('POST', '/auth/register', {
      headers: { 'x-lang': 'zh-CN', 'x-time-zone': 'Europe/Paris' },
      body: {
        email: 'New.User@Example.org',
        code: entry!.code,
        password: 'secret1',
        confirmPassword: 'secret1',
        acceptTerms: true,
      },
    });
    assert.equal(registered.status, 200);
    const data = registered.body.data as SignIn;
    assert.equal(data.user.email, 'new.user@example.org');
    assert.equal(data.user.locale, 'zh-CN');
    assert.equal(data.user.timeZone, 'Europe/Paris');
    assert.equal(data.user.id, data.user._id);
    assert.ok(data.user.username.length > 0);

    const me = await t.api('GET', '/users/me', { token: data.access_token });
    assert.equal(me.status, 200);
    assert.equal((me.body.data as { officialOnboardingSkipped: boolean }).officialOnboardingSkipped, false);

    const login = await t.api('POST', '/auth/login', {
      body: { account: 'NEW.user@example.org', password: 'secret1' },
    });
    assert.equal(login.status, 200);
    assert.notEqual((login.body.data as SignIn).access_token, data.access_token);

    // The password is stored only as a salted slow hash.
    const row = t.service.app.db
      .prepare('SELECT password_hash FROM users WHERE email = ?')
      .get('new.user@example.org') as { password_hash: string };
    assert.match(row.password_hash, /^scrypt\$/);
    assert.ok(!row.password_hash.includes('secret1'));
    // Tokens are stored hashed.
    const tokens = t.service.app.db.prepare('SELECT hash FROM tokens').all() as Array<{ hash: string }>;
    assert.ok(tokens.every((tok) => tok.hash !== data.access_token));
  });

  it('answers 409 for an address that is already registered', async () => {
    const { email } = await registerUser(t);
    const again = await t.api('POST', '/auth/register/send-code', { body: { email: email.toUpperCase() } });
    assert.equal(again.status, 409);
    assert.equal(again.body.code, 409);
    assert.match(String(again.body.message), /already registered/);
    const chinese = await t.api('POST', '/auth/register/send-code', {
      headers: { 'x-lang': 'zh-CN' },
      body: { email },
    });
    assert.equal(chinese.status, 409);
    assert.equal(chinese.body.message, '该邮箱已注册');
  });

  it('answers 429 to a second code request within the resend interval, and the first code still works', async () => {
    const email = 'rate@example.org';
    assert.equal((await t.api('POST', '/auth/register/send-code', { body: { email } })).status, 200);
    const code = t.latestCode(email);
    const second = await t.api('POST', '/auth/register/send-code', { body: { email } });
    assert.equal(second.status, 429);
    assert.match(String(second.body.message), /try again in \d+ s/);
    assert.equal(t.latestCode(email), code);
    const ok = await t.api('POST', '/auth/register', {
      body: { email, code, password: 'secret1', confirmPassword: 'secret1', acceptTerms: true },
    });
    assert.equal(ok.status, 200);
  });

  it('refuses malformed registrations with 400 and a message naming the field', async () => {
    const email = 'shape@example.org';
    await t.api('POST', '/auth/register/send-code', { body: { email } });
    const code = t.latestCode(email);
    const good = { email, code, password: 'secret1', confirmPassword: 'secret1', acceptTerms: true };
    const cases: Array<[string, unknown, RegExp]> = [
      ['terms not accepted', { ...good, acceptTerms: false }, /acceptTerms/],
      ['passwords differ', { ...good, confirmPassword: 'secret2' }, /confirmPassword/],
      ['short password', { ...good, password: '12345', confirmPassword: '12345' }, /password/],
      ['not an e-mail', { ...good, email: 'nobody' }, /email/],
      ['code of letters', { ...good, code: 'abcdef' }, /code/],
      ['password as number', { ...good, password: 123456 }, /password/],
      ['missing everything', {}, /email/],
      ['array body', [1, 2], /body/],
    ];
    for (const [name, body, message] of cases) {
      const answer = await t.api('POST', '/auth/register', { body });
      assert.equal(answer.status, 400, name);
      assert.match(String(answer.body.message), message, name);
    }
    // None of these spent the code.
    assert.equal((await t.api('POST', '/auth/register', { body: good })).status, 200);
  });

  it('invalidates a code after five wrong guesses', async () => {
    const email = 'guess@example.org';
    await t.api('POST', '/auth/register/send-code', { body: { email } });
    const code = t.latestCode(email);
    const wrong = code === '000000' ? '111111' : '000000';
    for (let i = 0; i < 5; i += 1) {
      const answer = await t.api('POST', '/auth/register', {
        body: { email, code: wrong, password: 'secret1', confirmPassword: 'secret1', acceptTerms: true },
      });
      assert.equal(answer.status, 400);
    }
    const right = await t.api('POST', '/auth/register', {
      body: { email, code, password: 'secret1', confirmPassword: 'secret1', acceptTerms: true },
    });
    assert.equal(right.status, 400);
    assert.match(String(right.body.message), /Invalid or expired/);
  });

  it('answers 401 to a wrong password and 429 after repeated failures', async () => {
    const { email, password } = await registerUser(t);
    const wrong = await t.api('POST', '/auth/login', { body: { account: email, password: 'nope-nope' } });
    assert.equal(wrong.status, 401);
    assert.equal(
      (await t.api('POST', '/auth/login', { body: { account: 'ghost@example.org', password: 'whatever' } })).status,
      401,
    );
    await t.api('POST', '/auth/login', { body: { account: email, password: 'nope-nope' } });
    await t.api('POST', '/auth/login', { body: { account: email, password: 'nope-nope' } });
    const blocked = await t.api('POST', '/auth/login', { body: { account: email, password } });
    assert.equal(blocked.status, 429);
  });

  it('signs in with an e-mail code, and sends nothing for an unknown address', async () => {
    const { email, user } = await registerUser(t);
    assert.equal((await t.api('POST', '/auth/login/send-code', { body: { email } })).status, 200);
    const code = t.latestCode(email);
    const otp = await t.api('POST', '/auth/login/otp', { body: { email, code } });
    assert.equal(otp.status, 200);
    assert.equal((otp.body.data as SignIn).user.id, user.id);
    assert.equal((await t.api('POST', '/auth/login/otp', { body: { email, code } })).status, 400, 'a code works once');

    const unknown = await t.api('POST', '/auth/login/send-code', { body: { email: 'unknown@example.org' } });
    assert.equal(unknown.status, 200);
    assert.equal(t.service.app.outbox.latest('unknown@example.org'), undefined);
  });

  it('resets a password with a code and ends the old sessions', async () => {
    const { email, token } = await registerUser(t);
    const unknown = await t.api('POST', '/auth/password-reset/send-code', {
      body: { email: 'nobody-here@example.org' },
    });
    assert.deepEqual(unknown.body, { code: 200, data: { sent: true } });
    assert.equal(t.service.app.outbox.latest('nobody-here@example.org'), undefined);

    await t.api('POST', '/auth/password-reset/send-code', { body: { email } });
    const code = t.latestCode(email);
    const short = await t.api('POST', '/auth/password-reset/confirm', { body: { email, code, newPassword: '123' } });
    assert.equal(short.status, 400);
    const reset = await t.api('POST', '/auth/password-reset/confirm', {
      body: { email, code, newPassword: 'brand-new' },
    });
    assert.equal(reset.status, 200);
    assert.equal((await t.api('GET', '/users/me', { token })).status, 401);
    assert.equal((await t.api('POST', '/auth/login', { body: { account: email, password: 'brand-new' } })).status, 200);
  });

  it('lets an expired code fail', async () => {
    const quick = await startTestService({ emailCodeTtlMinutes: 0.001 });
    try {
      const email = 'late@example.org';
      await quick.api('POST', '/auth/register/send-code', { body: { email } });
      const code = quick.latestCode(email);
      await new Promise((resolve) => setTimeout(resolve, 120));
      const late = await quick.api('POST', '/auth/register', {
        body: { email, code, password: 'secret1', confirmPassword: 'secret1', acceptTerms: true },
      });
      assert.equal(late.status, 400);
    } finally {
      await quick.close();
    }
  });
});

describe('phone sign-in, bindings, profile and password', () => {
  let t: TestService;
  before(async () => {
    t = await startTestService();
  });
  after(() => t.close());

  it('creates an account for a new mainland number and finds it again', async () => {
    assert.equal((await t.api('POST', '/auth/phone/send-code', { body: { phone: '12812345678' } })).status, 400);
    assert.equal((await t.api('POST', '/auth/phone/send-code', { body: { phone: 13812345678 } })).status, 400);
    assert.equal((await t.api('POST', '/auth/phone/send-code', { body: { phone: '13812345678' } })).status, 200);
    const entry = t.service.app.outbox.latest('13812345678');
    assert.equal(entry?.channel, 'sms');
    const ttl = Date.parse(entry!.expiresAt!) - Date.parse(entry!.at);
    assert.ok(Math.abs(ttl - 5 * 60_000) < 2000, `text codes live 5 minutes, got ${ttl} ms`);
    const first = await t.api('POST', '/auth/phone/login', { body: { phone: '13812345678', code: entry!.code } });
    assert.equal(first.status, 200);
    const user = (first.body.data as SignIn).user;
    assert.equal(user.phone, '13812345678');
    assert.equal(user.email, undefined);
    assert.ok(user.username.length > 0);

    t.service.app.db.prepare('DELETE FROM codes').run();
    await t.api('POST', '/auth/phone/send-code', { body: { phone: '13812345678' } });
    const again = await t.api('POST', '/auth/phone/login', {
      body: { phone: '13812345678', code: t.latestCode('13812345678') },
    });
    assert.equal((again.body.data as SignIn).user.id, user.id);
  });

  it('binds a phone and an e-mail, refusing ones that belong to someone else', async () => {
    const a = await registerUser(t);
    const b = await registerUser(t);
    const phone = '13900001111';
    assert.equal((await t.api('POST', '/auth/phone/bind/send-code', { token: a.token, body: { phone } })).status, 200);
    const bound = await t.api('POST', '/auth/phone/bind', {
      token: a.token,
      body: { phone, code: t.latestCode(phone) },
    });
    assert.equal(bound.status, 200);
    const answer = bound.body.data as SignIn;
    assert.equal(answer.user.phone, phone);
    assert.equal(answer.user.email, a.email);
    assert.equal((await t.api('GET', '/users/me', { token: answer.access_token })).status, 200);

    const taken = await t.api('POST', '/auth/phone/bind/send-code', { token: b.token, body: { phone } });
    assert.equal(taken.status, 409);
    const emailTaken = await t.api('POST', '/auth/email/bind/send-code', { token: b.token, body: { email: a.email } });
    assert.equal(emailTaken.status, 409);

    // A phone-only account links an e-mail.
    t.service.app.db.prepare('DELETE FROM codes').run();
    await t.api('POST', '/auth/phone/send-code', { body: { phone: '13700002222' } });
    const phoneUser = (
      await t.api('POST', '/auth/phone/login', { body: { phone: '13700002222', code: t.latestCode('13700002222') } })
    ).body.data as SignIn;
    const address = 'linked@example.org';
    await t.api('POST', '/auth/email/bind/send-code', {
      token: phoneUser.access_token,
      body: { email: ` ${address} ` },
    });
    const wrongCode = await t.api('POST', '/auth/email/bind', {
      token: phoneUser.access_token,
      body: { email: address, code: '999999' },
    });
    assert.equal(wrongCode.status, 400);
    const linked = await t.api('POST', '/auth/email/bind', {
      token: phoneUser.access_token,
      body: { email: address, code: t.latestCode(address) },
    });
    assert.equal(linked.status, 200);
    assert.equal((linked.body.data as SignIn).user.email, address);
    assert.equal((linked.body.data as SignIn).user.phone, '13700002222');

    assert.equal((await t.api('POST', '/auth/phone/bind', { body: { phone, code: '123456' } })).status, 401);
  });

  it('saves the profile and validates its fields', async () => {
    const a = await registerUser(t);
    const cases: Array<[unknown, RegExp]> = [
      [{ username: '   ', timeZone: 'Asia/Tokyo', locale: 'ja' }, /username/],
      [{ username: 'Ann', timeZone: 'Mars/Base', locale: 'ja' }, /timeZone/],
      [{ username: 'Ann', timeZone: 'Asia/Tokyo', locale: 'fr' }, /locale/],
      [{ username: 'x'.repeat(65), timeZone: 'Asia/Tokyo', locale: 'ja' }, /username/],
      [{ username: 42, timeZone: 'Asia/Tokyo', locale: 'ja' }, /username/],
    ];
    for (const [body, message] of cases) {
      const answer = await t.api('PUT', '/users/me/profile', { token: a.token, body });
      assert.equal(answer.status, 400, JSON.stringify(body));
      assert.match(String(answer.body.message), message);
    }
    const saved = await t.api('PUT', '/users/me/profile', {
      token: a.token,
      body: { username: '  Ann  ', timeZone: 'Asia/Tokyo', locale: 'ja' },
    });
    assert.equal(saved.status, 200);
    const { username, timeZone, locale, role, officialOnboardingSkipped, phone } = saved.body.data as Record<
      string,
      unknown
    >;
    assert.deepEqual(
      { username, timeZone, locale, role, officialOnboardingSkipped, phone },
      {
        username: 'Ann',
        timeZone: 'Asia/Tokyo',
        locale: 'ja',
        role: 'user',
        officialOnboardingSkipped: false,
        phone: undefined,
      },
    );
    const me = (await t.api('GET', '/users/me', { token: a.token })).body.data as { username: string; locale: string };
    assert.equal(me.username, 'Ann');
    assert.equal(me.locale, 'ja');
  });

  it('changes the password: 400 for a wrong current one, a new token, other sessions end', async () => {
    const a = await registerUser(t);
    const other = (await t.api('POST', '/auth/login', { body: { account: a.email, password: a.password } })).body
      .data as SignIn;
    const wrong = await t.api('POST', '/users/me/password', {
      token: a.token,
      body: { oldPassword: 'not-it', newPassword: 'another1' },
    });
    assert.equal(wrong.status, 400, 'a wrong current password must not look like an expired session');
    const changed = await t.api('POST', '/users/me/password', {
      token: a.token,
      body: { oldPassword: a.password, newPassword: 'another1' },
    });
    assert.equal(changed.status, 200);
    const fresh = (changed.body.data as { access_token: string }).access_token;
    assert.equal((await t.api('GET', '/users/me', { token: fresh })).status, 200);
    assert.equal((await t.api('GET', '/users/me', { token: a.token })).status, 401);
    assert.equal((await t.api('GET', '/users/me', { token: other.access_token })).status, 401);
    assert.equal(
      (await t.api('POST', '/auth/login', { body: { account: a.email, password: 'another1' } })).status,
      200,
    );
  });
});

describe('impersonation and Google sign-in', () => {
  let t: TestService;
  before(async () => {
    t = await startTestService();
  });
  after(() => t.close());

  it('exchanges an admin code once for an independent session', async () => {
    const a = await registerUser(t);
    const { code } = impersonate(t.service.app, a.email);
    const exchanged = await t.api('POST', '/auth/impersonate/exchange', { body: { code } });
    assert.equal(exchanged.status, 200);
    const data = exchanged.body.data as SignIn;
    assert.equal(data.user.id, a.user.id);
    assert.notEqual(data.access_token, a.token);
    assert.equal(
      (await t.api('GET', '/users/me', { token: a.token })).status,
      200,
      "the user's own session is untouched",
    );
    assert.equal((await t.api('GET', '/users/me', { token: data.access_token })).status, 200);
    assert.equal((await t.api('POST', '/auth/impersonate/exchange', { body: { code } })).status, 400);
    assert.equal((await t.api('POST', '/auth/impersonate/exchange', { body: { code: 'made-up' } })).status, 400);
    assert.equal((await t.api('POST', '/auth/impersonate/exchange', { body: {} })).status, 400);
    const forbidden = await t.api('POST', '/users/me/password', {
      token: data.access_token,
      body: { oldPassword: a.password, newPassword: 'another1' },
    });
    assert.equal(forbidden.status, 403);
    assert.throws(() => impersonate(t.service.app, 'nobody@example.org'), /no user/);
  });

  it('makes exchange codes with the admin command while the service runs', async () => {
    const a = await registerUser(t);
    const admin = (user: string) =>
      spawnSync(
        process.execPath,
        [
          '--import',
          'tsx',
          path.join(import.meta.dirname, '..', 'admin.ts'),
          'impersonate',
          '--user',
          user,
          '--data',
          t.dataDir,
          '--base-url',
          t.url,
        ],
        {
          encoding: 'utf8',
        },
      );
    const run = admin(a.email);
    assert.equal(run.status, 0, run.stderr);
    const code = /^code: (\S+)$/m.exec(run.stdout)?.[1];
    assert.ok(code);
    assert.match(run.stdout, new RegExp(`^url: ${t.url}/impersonate#code=`, 'm'));
    const exchanged = await t.api('POST', '/auth/impersonate/exchange', { body: { code } });
    assert.equal((exchanged.body.data as SignIn).user.id, a.user.id);
    const unknown = admin('nobody@example.org');
    assert.equal(unknown.status, 1);
    assert.match(unknown.stderr, /no user/);
  });

  it('refuses Google sign-in clearly when no client ID is configured', async () => {
    const answer = await t.api('POST', '/auth/google', { body: { idToken: 'a.b.c' } });
    assert.equal(answer.status, 400);
    assert.match(String(answer.body.message), /Google sign-in is not available/);
  });

  it('verifies a Google ID token against the configured keys', async () => {
    const { publicKey, privateKey } = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 });
    const jwk = { ...publicKey.export({ format: 'jwk' }), kid: 'k1', alg: 'RS256', use: 'sig' };
    const certs = path.join(t.dataDir, 'google-certs.json');
    fs.writeFileSync(certs, JSON.stringify({ keys: [jwk] }));
    const google = await startTestService({ googleClientId: 'client-1', googleCertsFile: certs });
    try {
      const sign = (payload: object, key = privateKey) => {
        const head = Buffer.from(JSON.stringify({ alg: 'RS256', kid: 'k1' })).toString('base64url');
        const body = Buffer.from(JSON.stringify(payload)).toString('base64url');
        const signature = crypto.sign('RSA-SHA256', Buffer.from(`${head}.${body}`), key).toString('base64url');
        return `${head}.${body}.${signature}`;
      };
      const claims = {
        iss: 'https://accounts.google.com',
        aud: 'client-1',
        exp: Date.now() / 1000 + 600,
        email: 'G.User@gmail.example',
        email_verified: true,
        name: 'G User',
      };
      const ok = await google.api('POST', '/auth/google', { body: { idToken: sign(claims) } });
      assert.equal(ok.status, 200);
      assert.equal((ok.body.data as SignIn).user.email, 'g.user@gmail.example');
      const other = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 }).privateKey;
      for (const token of [
        sign(claims, other),
        sign({ ...claims, aud: 'someone-else' }),
        sign({ ...claims, exp: 1 }),
        'garbage',
      ]) {
        assert.equal((await google.api('POST', '/auth/google', { body: { idToken: token } })).status, 400);
      }
    } finally {
      await google.close();
    }
  });
});

describe('what sign-in and registration tell about addresses', () => {
  let t: TestService;
  before(async () => {
    t = await startTestService({ loginMaxFailures: 1000, clientLoginMaxFailures: 1000 });
  });
  after(() => t.close());

  it('spends the same password work on an unknown address and an account without a password as on a wrong password', async () => {
    const { email } = await registerUser(t);
    const phone = '13912345678';
    await t.api('POST', '/auth/phone/send-code', { body: { phone }, from: '127.0.0.9' });
    assert.equal(
      (await t.api('POST', '/auth/phone/login', { body: { phone, code: t.latestCode(phone) } })).status,
      200,
    );
    const accounts = { registered: email, unknown: 'nobody-at-all@example.org', 'without password': phone };
    const times: Record<string, number[]> = { registered: [], unknown: [], 'without password': [] };
    // Interleaved, so that a busy machine slows all three alike; compared by their medians.
    for (let round = 0; round < 7; round += 1) {
      for (const [kind, account] of Object.entries(accounts)) {
        const started = process.hrtime.bigint();
        const answer = await t.api('POST', '/auth/login', { body: { account, password: 'not-the-password' } });
        times[kind].push(Number(process.hrtime.bigint() - started) / 1e6);
        assert.equal(answer.status, 401, kind);
        assert.equal(answer.body.message, 'Incorrect e-mail or password', kind);
      }
    }
    const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const registered = median(times.registered);
    for (const kind of ['unknown', 'without password']) {
      // Without the dummy check these answer in a tenth of the time or less.
      assert.ok(
        median(times[kind]) > registered * 0.5,
        `${kind}: ${median(times[kind]).toFixed(1)} ms against ${registered.toFixed(1)} ms`,
      );
    }
  });

  it("counts registration's already-registered answer against the client's code allowance, and /register tells nothing without a code", async () => {
    const limited = await startTestService({ clientCodeMaxPerHour: 3 });
    try {
      const registered = [await registerUser(limited), await registerUser(limited), await registerUser(limited)].map(
        (user) => user.email,
      );
      const probe = (email: string) =>
        limited.api('POST', '/auth/register/send-code', { body: { email }, from: '127.0.0.7' });
      const statuses = [];
      for (const email of [...registered, registered[0]]) statuses.push((await probe(email)).status);
      assert.deepEqual(statuses, [409, 409, 409, 429]);
      // Past the allowance a new address gets the same refusal as a registered one.
      const fresh = await probe('fresh-address@example.org');
      assert.equal(fresh.status, 429);
      assert.match(String(fresh.body.message), /Too many code requests/);

      const register = (email: string) =>
        limited.api('POST', '/auth/register', {
          body: { email, code: '123456', password: 'secret1', confirmPassword: 'secret1', acceptTerms: true },
          from: '127.0.0.8',
        });
      const known = await register(registered[1]);
      const unknown = await register('never-registered@example.org');
      assert.deepEqual([known.status, known.body.message], [unknown.status, unknown.body.message]);
      assert.equal(known.status, 400);
    } finally {
      await limited.close();
    }
  });
});
