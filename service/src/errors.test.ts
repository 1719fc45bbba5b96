import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { DomainError, wantsChinese } from './errors.ts';

describe('domain errors', () => {
  it('answer the status of their code and translate by code, not by the English text', () => {
    const cases: Array<[DomainError, number, string]> = [
      [
        new DomainError('code_resend_wait', 'Too many code requests: try again in 42 s', { seconds: 42 }),
        429,
        '请求验证码过于频繁，请 42 秒后再试',
      ],
      [new DomainError('email_taken', 'This e-mail is already registered'), 409, '该邮箱已注册'],
      [
        new DomainError('google_keys_unavailable', 'Google sign-in is not available: cannot read /x: ENOENT'),
        503,
        'Google 登录不可用：本服务未配置 Google 登录',
      ],
      // The same English words under a code without a translation stay English.
      [new DomainError('invalid_input', 'This e-mail is already registered'), 400, 'This e-mail is already registered'],
      [new DomainError('not_found', 'Monitor not found: m1'), 404, 'Monitor not found: m1'],
    ];
    for (const [error, status, chinese] of cases) {
      assert.equal(error.status, status, error.code);
      assert.equal(error.localized(true), chinese, error.code);
      assert.equal(error.localized(false), error.message, error.code);
    }
  });

  it('choose Chinese from x-lang first, then Accept-Language', () => {
    assert.equal(wantsChinese({ 'x-lang': 'zh-CN' }), true);
    assert.equal(wantsChinese({ 'x-lang': 'en', 'accept-language': 'zh-CN' }), false);
    assert.equal(wantsChinese({ 'accept-language': ' ZH-tw,en' }), true);
    assert.equal(wantsChinese({}), false);
  });
});
