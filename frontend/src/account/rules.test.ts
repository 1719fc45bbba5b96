// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { chooseCommunityChannels } from './community';
import { legalFullTextUrl } from './legal';
import { isMainlandDevice } from './mainland';
import { isValidPhone, normalizeCode, normalizePhone } from './phone';
import { sendButtonDisabled, sendButtonLabel } from './sendCode';
import { initialSignInMode, modeNavigation } from './signInModes';
import { signInReturnPath } from './returnPath';

describe('mobile numbers', () => {
  it.each([
    ['+86 138-0013-8000', '13800138000', true],
    ['008613800138000', '13800138000', true],
    ['86 13800138000', '13800138000', true],
    ['13800138000999', '13800138000', true],
    ['(139) 1234 5678', '13912345678', true],
    ['12800138000', '12800138000', false],
    ['1380013800', '1380013800', false],
    ['', '', false],
    ['abc', '', false],
    // Only a leading country code is dropped, never one further in.
    ['1860013800', '1860013800', false],
  ])('%j normalizes to %j (valid: %s)', (typed, normalized, valid) => {
    expect(normalizePhone(typed)).toBe(normalized);
    expect(isValidPhone(normalizePhone(typed))).toBe(valid);
  });

  it.each([
    ['12 34-56', '123456'],
    ['1234567890', '123456'],
    ['x9y8', '98'],
  ])('the code %j is kept as %j', (typed, code) => {
    expect(normalizeCode(typed)).toBe(code);
  });
});

describe('mainland devices and the sign-in modes', () => {
  it.each([
    ['Asia/Shanghai', true],
    ['Asia/Urumqi', true],
    ['Asia/Kashgar', true],
    ['PRC', true],
    ['Asia/Hong_Kong', false],
    ['Europe/Paris', false],
    ['UTC', false],
    ['', false],
  ])('%j counts as mainland: %s', (zone, mainland) => {
    expect(isMainlandDevice(zone)).toBe(mainland);
  });

  it.each([
    [true, 'phone', [['password', 'auth.useEmail']]],
    [
      true,
      'password',
      [
        ['phone', 'auth.usePhone'],
        ['otp', 'auth.otpMode'],
      ],
    ],
    [
      true,
      'otp',
      [
        ['phone', 'auth.usePhone'],
        ['password', 'auth.passwordMode'],
      ],
    ],
    [
      false,
      'password',
      [
        ['otp', 'auth.otpMode'],
        ['phone', 'auth.usePhone'],
      ],
    ],
    [
      false,
      'otp',
      [
        ['password', 'auth.passwordMode'],
        ['phone', 'auth.usePhone'],
      ],
    ],
    [
      false,
      'phone',
      [
        ['password', 'auth.passwordMode'],
        ['otp', 'auth.otpMode'],
      ],
    ],
  ] as const)('mainland %s in mode %s offers %j', (mainland, mode, entries) => {
    expect(modeNavigation(mainland, mode).map((link) => [link.mode, link.labelKey])).toEqual(entries);
  });

  it('opens in phone mode on a mainland device, else in password mode', () => {
    expect(initialSignInMode(true)).toBe('phone');
    expect(initialSignInMode(false)).toBe('password');
  });
});

describe('the send-code button', () => {
  it.each([
    [{ sending: true, secondsLeft: 40, sent: true }, 'common.sending', undefined],
    [{ sending: false, secondsLeft: 59, sent: true }, 'auth.resendInSeconds', { seconds: 59 }],
    [{ sending: false, secondsLeft: 60, sent: false }, 'auth.resendInSeconds', { seconds: 60 }],
    [{ sending: false, secondsLeft: 0, sent: true }, 'auth.resendCode', undefined],
    [{ sending: false, secondsLeft: 0, sent: false }, 'auth.sendCode', undefined],
  ])('%j reads %s', (state, key, params) => {
    expect(sendButtonLabel(state)).toEqual(params ? { key, params } : { key });
  });

  it.each([
    [true, { sending: false, secondsLeft: 0, sent: false }, false],
    [false, { sending: false, secondsLeft: 0, sent: false }, true],
    [true, { sending: true, secondsLeft: 0, sent: false }, true],
    [true, { sending: false, secondsLeft: 1, sent: true }, true],
  ])('ready %s with %j is disabled: %s', (ready, state, disabled) => {
    expect(sendButtonDisabled(ready, state)).toBe(disabled);
  });
});

describe('the return path of the sign-in screen', () => {
  it.each([
    [{ from: '/app/notifications' }, '?from=%2Fapp%2Fme', '/app/notifications'],
    [null, '?from=%2Fapp%2Fme', '/app/me'],
    [{ from: '' }, '', '/app/monitors'],
    [undefined, '', '/app/monitors'],
  ])('state %j and query %j return to %s', (state, search, path) => {
    expect(signInReturnPath(state, search)).toBe(path);
  });
});

describe('community channels', () => {
  it.each([
    ['missing settings', undefined, []],
    ['not enabled', { enabled: false, channels: [{ id: 'wechat', actionUrl: 'https://w' }] }, []],
    ['channels not a list', { enabled: true, channels: { id: 'wechat' } }, []],
    [
      'WhatsApp with a chat link only',
      { enabled: true, channels: [{ id: 'whatsapp', actionUrl: 'https://wa.me/1' }] },
      [{ id: 'whatsapp', actionUrl: 'https://wa.me/1' }],
    ],
    [
      'unknown ids, empty WeChat, order and the later duplicate',
      {
        enabled: true,
        channels: [
          { id: 'telegram', actionUrl: 'https://t.me/x' },
          { id: 'whatsapp', qrImageUrl: 'https://qr/a' },
          { id: 'wechat' },
          { actionUrl: 'https://no-id' },
          { id: 'whatsapp', qrImageUrl: 'https://qr/b', label: 'ignored' },
        ],
      },
      [{ id: 'whatsapp', qrImageUrl: 'https://qr/b' }],
    ],
    [
      'WeChat before WhatsApp',
      {
        enabled: true,
        channels: [
          { id: 'whatsapp', actionUrl: 'https://wa' },
          { id: 'wechat', qrImageUrl: 'https://qr' },
        ],
      },
      [
        { id: 'wechat', qrImageUrl: 'https://qr' },
        { id: 'whatsapp', actionUrl: 'https://wa' },
      ],
    ],
  ])('%s', (_name, settings, channels) => {
    expect(chooseCommunityChannels(settings)).toEqual(channels);
  });
});

describe('the full legal texts', () => {
  it.each([
    ['zh-CN', 'terms', 'https://norvale.app/legal/terms.html'],
    ['ZH', 'privacy', 'https://norvale.app/legal/privacy.html'],
    ['ja', 'terms', 'https://norvale.app/legal/terms.en.html'],
    ['en', 'privacy', 'https://norvale.app/legal/privacy.en.html'],
  ] as const)('in %s the %s link goes to %s', (language, document, url) => {
    expect(legalFullTextUrl('https://norvale.app/', document, language)).toBe(url);
  });
});
