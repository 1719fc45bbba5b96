import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { registerUser, startTestService, type TestService } from './testing.ts';

// Every endpoint of the index, with an id placeholder where a path takes one.
const ENDPOINTS: Array<[string, string, boolean]> = [
  ['GET', '/app/init-config', false],
  ['GET', '/app/client-update', false],
  ['POST', '/auth/login', false],
  ['POST', '/auth/login/send-code', false],
  ['POST', '/auth/login/otp', false],
  ['POST', '/auth/phone/send-code', false],
  ['POST', '/auth/phone/login', false],
  ['POST', '/auth/google', false],
  ['POST', '/auth/register/send-code', false],
  ['POST', '/auth/register', false],
  ['POST', '/auth/password-reset/send-code', false],
  ['POST', '/auth/password-reset/confirm', false],
  ['POST', '/auth/impersonate/exchange', false],
  ['GET', '/users/me', true],
  ['PUT', '/users/me/profile', true],
  ['POST', '/users/me/password', true],
  ['POST', '/auth/phone/bind/send-code', true],
  ['POST', '/auth/phone/bind', true],
  ['POST', '/auth/email/bind/send-code', true],
  ['POST', '/auth/email/bind', true],
  ['POST', '/devices/register', true],
  ['POST', '/devices/ID/heartbeat', true],
  ['GET', '/monitors', true],
  ['GET', '/monitors/has-any', true],
  ['GET', '/monitors/metrics-summary', true],
  ['GET', '/monitors/gate-tape', true],
  ['GET', '/monitors/official', true],
  ['POST', '/monitors', true],
  ['GET', '/monitors/ID/create-status', true],
  ['GET', '/monitors/ID/intelligence', true],
  ['GET', '/monitors/ID', true],
  ['PATCH', '/monitors/ID/topic-scope', true],
  ['PATCH', '/monitors/ID/judge', true],
  ['POST', '/monitors/ID/judge/reset-criteria-prompt', true],
  ['PATCH', '/monitors/ID/push-preference', true],
  ['DELETE', '/monitors/ID', true],
  ['POST', '/monitors/ID/subscribe', true],
  ['PATCH', '/monitors/ID/subscription', true],
  ['DELETE', '/monitors/ID/subscription', true],
  ['POST', '/users/me/official-onboarding/skip', true],
  ['GET', '/monitors/ID/developments', true],
  ['GET', '/monitors/ID/developments/by-alert/ID', true],
  ['GET', '/users/me/home-feed', true],
  ['GET', '/monitors/ID/alerts/ID', true],
  ['GET', '/monitors/ID/gate-decisions', true],
  ['GET', '/monitors/ID/gate-decisions/ID', true],
  ['GET', '/monitors/ID/feed-items', true],
  ['GET', '/monitors/ID/clusters/ID/items', true],
  ['GET', '/notifications', true],
  ['GET', '/notifications/unread-count', true],
  ['GET', '/notifications/ID', true],
  ['PATCH', '/notifications/ID/read', true],
  ['PATCH', '/notifications/read-all', true],
  ['DELETE', '/notifications/ID', true],
  ['GET', '/feed-items/ID', true],
  ['GET', '/feed-items/ID/translation', true],
  ['POST', '/feedback/monitor-quality', true],
];

const MALFORMED_BODIES = [
  '{"a":',
  'null',
  '"text"',
  '[]',
  '[1,{"x":[null]}]',
  '1e400',
  '{"__proto__":{"admin":true},"constructor":{"prototype":{"x":1}}}',
  '{"email":{"$gt":""},"topic":{"a":1},"code":[1],"phone":true,"password":null}',
];
const ODD_IDS = ['x'.repeat(255), "1' OR '1'='1", '%00', '..%2F..%2Fetc', '%F0%9F%98%80'];

describe('malformed input never breaks the service', () => {
  let t: TestService;
  let token: string;
  before(async () => {
    t = await startTestService({ seed: 'demo' });
    token = (await registerUser(t)).token;
  });
  after(() => t.close());

  it('answers every endpoint with a 4xx envelope for missing tokens, broken bodies and odd ids', async () => {
    for (const [method, template, needsAuth] of ENDPOINTS) {
      const withId = template.replaceAll('ID', 'no-such-id');
      if (needsAuth) {
        const anonymous = await t.api(method, withId);
        assert.equal(anonymous.status, 401, `${method} ${template} without a token`);
        assert.equal(anonymous.body.code, 401);
        const forged = await t.api(method, withId, { headers: { authorization: `Bearer ${'z'.repeat(600)}` } });
        assert.equal(forged.status, 401, `${method} ${template} with a forged token`);
      }
      const bodies = method === 'GET' ? [undefined] : MALFORMED_BODIES;
      for (const raw of bodies) {
        const answer = await t.api(method, withId, { token, raw });
        assert.ok(
          (answer.status >= 400 && answer.status < 500) || answer.status === 200,
          `${method} ${template} ${raw}: ${answer.status}`,
        );
        assert.equal(answer.body.code, answer.status === 200 ? 200 : answer.status, `${method} ${template} envelope`);
        if (answer.status !== 200) assert.equal(typeof answer.body.message, 'string');
      }
      for (const id of ODD_IDS) {
        const answer = await t.api(method, template.replaceAll('ID', id), {
          token,
          raw: method === 'GET' ? undefined : '{}',
        });
        assert.ok(answer.status < 500, `${method} ${template} id ${id.slice(0, 20)}: ${answer.status}`);
      }
    }
    const pollution = Object.prototype as Record<string, unknown>;
    assert.equal(pollution.admin, undefined);
    assert.equal(pollution.x, undefined);
  });

  it('refuses huge bodies, foreign content types, bad encodings and unknown paths', async () => {
    const huge = await t.api('POST', '/auth/login', {
      raw: JSON.stringify({ account: 'a'.repeat(2_000_000), password: 'x' }),
    });
    assert.equal(huge.status, 413);
    assert.equal(huge.body.code, 413);
    const charset = await t.api('POST', '/auth/login', {
      raw: '{"account":"a@b.org","password":"wrong-one"}',
      headers: { 'content-type': 'application/json; charset=utf-8' },
    });
    assert.equal(charset.status, 401, 'a JSON body with a charset parameter is read');
    const text = await t.api('POST', '/auth/login', { raw: 'account=a', headers: { 'content-type': 'text/plain' } });
    assert.equal(text.status, 415);
    const form = await t.api('POST', '/auth/login', {
      raw: 'account=a&password=b',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
    });
    assert.equal(form.status, 415);
    const badEncoding = await fetch(`${t.url}/api/monitors/%E0%A4%A`, {
      headers: { authorization: `Bearer ${token}` },
    });
    assert.ok(badEncoding.status >= 400 && badEncoding.status < 500);
    for (const [method, urlPath] of [
      ['GET', '/nothing-here'],
      ['PUT', '/monitors'],
      ['GET', '/monitors/a/b/c/d'],
      ['GET', ''],
    ]) {
      const answer = await t.api(method, urlPath, { token });
      assert.equal(answer.status, 404, `${method} /api${urlPath}`);
      assert.equal(answer.body.code, 404);
    }
    const deep = '['.repeat(5000) + ']'.repeat(5000);
    assert.equal((await t.api('POST', '/monitors', { token, raw: deep })).status, 400);
    // Still alive and answering.
    assert.equal((await t.api('GET', '/app/init-config')).status, 200);
  });

  it('answers CORS for the shell, the UI dev server and its own origin only', async () => {
    const allowed = [
      'norvale://localhost',
      'http://127.0.0.1:5173',
      'http://localhost:5173',
      t.url,
      t.url.replace('127.0.0.1', 'localhost'),
    ];
    for (const origin of [...allowed, 'https://evil.example.com', 'http://127.0.0.1:9']) {
      const response = await fetch(`${t.url}/api/users/me`, {
        method: 'OPTIONS',
        headers: {
          origin,
          'access-control-request-method': 'GET',
          'access-control-request-headers': 'authorization,x-lang,x-time-zone',
        },
      });
      const header = response.headers.get('access-control-allow-origin');
      if (allowed.includes(origin)) {
        assert.equal(header, origin, origin);
        assert.match(String(response.headers.get('access-control-allow-headers')), /authorization/i);
      } else {
        assert.equal(header, null, origin);
      }
    }
  });
});

describe('serving the browser UI', () => {
  let t: TestService;
  let ui: string;
  before(async () => {
    ui = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'norvale-ui-'));
    fs.mkdirSync(path.join(ui, 'assets'));
    fs.writeFileSync(path.join(ui, 'index.html'), '<!doctype html><title>Norvale 溯衡</title>');
    fs.writeFileSync(path.join(ui, 'assets', 'app.js'), 'console.log(1)');
    t = await startTestService({ uiDir: ui });
  });
  after(async () => {
    await t.close();
    fs.rmSync(ui, { recursive: true, force: true });
  });

  it('answers application paths with index.html and assets as files', async () => {
    for (const urlPath of ['/', '/app/home', '/app/monitors/abc/decisions?filter=wake', '/login', '/impersonate']) {
      const response = await fetch(`${t.url}${urlPath}`);
      assert.equal(response.status, 200, urlPath);
      assert.match(response.headers.get('content-type') ?? '', /text\/html/);
      assert.match(await response.text(), /Norvale 溯衡/);
    }
    const asset = await fetch(`${t.url}/assets/app.js`);
    assert.equal(asset.status, 200);
    assert.match(asset.headers.get('content-type') ?? '', /javascript/);
    assert.equal((await fetch(`${t.url}/assets/missing.js`)).status, 404);
    const traversal = await fetch(`${t.url}/assets/..%2f..%2f..%2fetc%2fpasswd`);
    assert.ok(!(await traversal.text()).includes('root:'), 'no file outside the UI folder');
    const api = await fetch(`${t.url}/api/unknown`);
    assert.equal(api.status, 404);
    assert.equal(((await api.json()) as { code: number }).code, 404);
  });
});
