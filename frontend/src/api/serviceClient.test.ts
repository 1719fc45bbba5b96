import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '@/i18n';
import { sessionStore } from '@/session';
import { ApiError } from './ApiError';
import { API_BASE_URL, chooseApiBaseUrl } from './baseUrl';
import { configStore } from './configStore';
import { connectivityStore } from './connectivity';
import { normalizeJudgeSettings } from './judge';
import { serviceClient } from './serviceClient';

const device = vi.hoisted(() => ({ language: 'en', zone: 'Asia/Shanghai' }));
vi.mock('@/i18n', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/i18n')>()),
  currentLanguage: () => device.language,
  deviceTimeZone: () => device.zone,
}));
vi.mock('./pageLoad', () => ({ replacePage: vi.fn() }));
const { replacePage } = await import('./pageLoad');

type Answer = { status: number; body: string } | { networkError: string };
let answer: Answer;
interface Sent {
  url: string;
  method: string;
  headers: Headers;
  data: unknown;
}
let sent: Sent[];

// Stands in for the browser's transport: a failed transport rejects, any status answers.
const transport = async (url: string, init: RequestInit = {}): Promise<Response> => {
  sent.push({ url, method: init.method ?? 'GET', headers: new Headers(init.headers), data: init.body });
  if ('networkError' in answer) throw new TypeError(answer.networkError);
  return new Response(answer.body === '' ? null : answer.body, { status: answer.status });
};

beforeEach(() => {
  vi.stubGlobal('fetch', vi.fn(transport));
  sent = [];
  localStorage.clear();
  sessionStore.getState().clear();
  window.history.replaceState(null, '', '/');
  vi.mocked(replacePage).mockClear();
  connectivityStore.setState({ reachable: true });
});
afterEach(() => vi.restoreAllMocks());

async function outcome(a: Answer): Promise<unknown> {
  answer = a;
  try {
    return { payload: await serviceClient.get('/x') };
  } catch (error) {
    if (!(error instanceof ApiError)) throw error;
    return { message: error.message, status: error.status };
  }
}

const html = '<!DOCTYPE html><html><body>proxy</body></html>';

describe('reading answers', () => {
  it.each([
    ['enveloped data', 200, '{"code":200,"data":{"count":3}}', { payload: { count: 3 } }],
    ['bare object', 200, '{"count":3}', { payload: { count: 3 } }],
    ['envelope without data', 200, '{"code":200,"ok":true}', { payload: { code: 200, ok: true } }],
    ['list message', 200, '{"code":40001,"message":["a","b"]}', { message: 'a；b', status: 40001 }],
    ['code as the text "200"', 200, '{"code":"200","data":1}', { message: 'Request failed', status: 200 }],
    ['code 0 keeps the HTTP status', 200, '{"code":0,"message":"no"}', { message: 'no', status: 200 }],
    ['nested message object', 200, '{"code":"E","message":{"message":"deep"}}', { message: 'deep', status: 200 }],
    ['HTML page', 200, html, { message: translate('http.unexpectedHtml'), status: 200 }],
    [
      'HTML after blanks, any case',
      200,
      '\n   <HTML lang="en">',
      { message: translate('http.unexpectedHtml'), status: 200 },
    ],
    ['empty body', 200, '', { payload: null }],
    ['plain text', 200, 'maintenance', { message: 'maintenance', status: 200 }],
    ['blank text', 200, '   ', { message: 'Invalid response', status: 200 }],
    ['number', 200, '42', { payload: 42 }],
    ['JSON text', 200, '"ok"', { payload: 'ok' }],
    ['list', 200, '[1,2]', { payload: [1, 2] }],
    ['502 HTML page', 502, html, { message: translate('http.unexpectedHtml'), status: 502 }],
    ['400 with a message', 400, '{"message":"Bad code"}', { message: 'Bad code', status: 400 }],
    ['400 without a message', 400, '{"error":"x"}', { message: 'Request failed', status: 400 }],
    ['400 with an envelope code', 400, '{"code":42201,"message":["p","q"]}', { message: 'p；q', status: 42201 }],
    ['409 with a text body', 409, '"already registered"', { message: 'already registered', status: 409 }],
    ['500 without a body', 500, '', { message: 'Request failed with status code 500', status: 500 }],
  ])('%s', async (_name, status, body, expected) => {
    expect(await outcome({ status, body })).toEqual(expected);
  });

  it('reports a failed transport with its own text, else the network fallback, and status 0', async () => {
    expect(await outcome({ networkError: 'connect ECONNREFUSED' })).toEqual({
      message: 'connect ECONNREFUSED',
      status: 0,
    });
    expect(await outcome({ networkError: '' })).toEqual({ message: 'Network error', status: 0 });
  });
});

describe('requests', () => {
  it('carries language, device zone and token as they are at send time', async () => {
    device.language = 'ja';
    device.zone = 'Europe/Paris';
    answer = { status: 200, body: '{}' };
    await serviceClient.get('/a');
    sessionStore.getState().setSession('tok-1', {
      id: 'u',
      username: 'U',
      email: 'u@example.org',
      timeZone: 'America/New_York',
      locale: 'ko',
    });
    await serviceClient.get('/b');
    const [first, second] = sent.map((c) => c.headers);
    expect(first?.get('Authorization')).toBeNull();
    expect(second?.get('Authorization')).toBe('Bearer tok-1');
    for (const headers of [first, second]) {
      expect(headers?.get('Accept')).toBe('application/json');
      expect(headers?.get('Accept-Language')).toBe('ja');
      expect(headers?.get('x-lang')).toBe('ja');
      expect(headers?.get('x-time-zone')).toBe('Europe/Paris');
    }
  });

  it('sends bodies as JSON except form data, and encodes the query', async () => {
    answer = { status: 200, body: '{}' };
    await serviceClient.post('/p', { a: 1 }, { params: { q: 'a b&c', tag: ['x', 'y'], skip: undefined } });
    const form = new FormData();
    form.append('f', '1');
    await serviceClient.put('/f', form);
    const [json, multipart] = sent;
    expect(json?.data).toBe('{"a":1}');
    expect(json?.headers.get('Content-Type')).toBe('application/json');
    expect(json?.url).toBe(`${API_BASE_URL}/p?q=a+b%26c&tag=x&tag=y`);
    expect(multipart?.data).toBe(form);
    expect(multipart?.headers.get('Content-Type')).not.toBe('application/json');
  });
});

describe('a rejected token', () => {
  const signIn = () => sessionStore.getState().setSession('t', { id: 'u', username: 'U', email: 'u@example.org' });

  it('ends the session and restarts the page on /login with the return path', async () => {
    signIn();
    window.history.replaceState(null, '', '/app/monitors?monitor=7');
    expect(await outcome({ status: 401, body: '{"message":"expired"}' })).toEqual({ message: 'expired', status: 401 });
    expect(sessionStore.getState().token).toBeNull();
    expect(localStorage.getItem('norvale_auth')).toBeNull();
    expect(replacePage).toHaveBeenCalledWith('/login?from=%2Fapp%2Fmonitors%3Fmonitor%3D7');
  });

  it.each(['/login', '/register', '/impersonate'])('does not reload on %s', async (path) => {
    signIn();
    window.history.replaceState(null, '', `${path}?from=%2Fapp`);
    await outcome({ status: 401, body: '' });
    expect(sessionStore.getState().token).toBeNull();
    expect(replacePage).not.toHaveBeenCalled();
  });

  it('is told apart from an envelope code 401 inside a 200 answer', async () => {
    signIn();
    window.history.replaceState(null, '', '/app/home');
    await outcome({ status: 200, body: '{"code":401,"message":"m"}' });
    expect(sessionStore.getState().token).toBe('t');
  });
});

describe('a service that cannot be reached', () => {
  const reachable = () => connectivityStore.getState().reachable;

  it('is known from a request with no answer, until any answer; a request given up by its caller says nothing', async () => {
    expect(await outcome({ networkError: 'Failed to fetch' })).toEqual({ message: 'Failed to fetch', status: 0 });
    expect(reachable()).toBe(false);
    expect(await outcome({ status: 503, body: '{"message":"busy"}' })).toEqual({ message: 'busy', status: 503 });
    expect(reachable()).toBe(true);

    const controller = new AbortController();
    controller.abort();
    vi.mocked(fetch).mockRejectedValueOnce(new DOMException('aborted', 'AbortError'));
    await expect(serviceClient.get('/x', { signal: controller.signal })).rejects.toBeInstanceOf(ApiError);
    expect(reachable()).toBe(true);
  });

  it('refuses a signed-in write at once without sending it; reads and the sign-in screens still ask', async () => {
    connectivityStore.setState({ reachable: false });
    answer = { status: 200, body: '{"code":200,"data":{"ok":true}}' };
    await expect(serviceClient.post('/auth/login', {})).resolves.toEqual({ ok: true });
    connectivityStore.setState({ reachable: false });
    sessionStore.getState().setSession('t', { id: 'u1', username: 'u', email: 'u@example.org' });
    for (const write of [
      () => serviceClient.post('/monitors', {}),
      () => serviceClient.put('/monitors/m1/topic-scope', {}),
      () => serviceClient.patch('/notifications/n1/read'),
      () => serviceClient.delete('/monitors/m1'),
    ]) {
      await expect(write()).rejects.toEqual(new ApiError(translate('offline.writeRefused'), 0, { ownText: true }));
    }
    expect(sent.map((request) => request.method)).toEqual(['POST']);
    await expect(serviceClient.get('/x')).resolves.toEqual({ ok: true });
    expect(reachable()).toBe(true);
  });
});

describe('base URL choice', () => {
  it.each([
    ['https://api.example.org/api/', '', false, 'https://api.example.org/api'],
    ['HTTP://127.0.0.1:8787/api', '', true, 'HTTP://127.0.0.1:8787/api'],
    ['', 'https://desk.example.org/api/', true, 'https://desk.example.org/api'],
    ['/api', '', true, 'http://127.0.0.1:8787/api'],
    ['', '', false, '/api'],
    ['/svc/api/', '', false, '/svc/api'],
  ])('api=%j desktop=%j shell=%s → %s', (api, desktop, inShell, expected) => {
    expect(chooseApiBaseUrl(api, desktop, inShell)).toBe(expected);
  });

  it.each([
    ['https:', '/api'],
    ['file:', 'http://127.0.0.1:8787/api'],
  ])('with no setting, a page on %s asks %s', (protocol, expected) => {
    expect(chooseApiBaseUrl('', '', false, protocol)).toBe(expected);
  });
});

describe('judge rule', () => {
  it.each([
    [
      { quoteMaxLength: 50, criteriaPrompt: 'x'.repeat(3000) },
      { quoteMaxLength: 200, criteriaPrompt: 'x'.repeat(2000) },
    ],
    [{ quoteMaxLength: 9999.9 }, { quoteMaxLength: 8000, criteriaPrompt: '' }],
    [
      { quoteMaxLength: '1234.9', criteriaPrompt: 7 },
      { quoteMaxLength: 1234, criteriaPrompt: '' },
    ],
    [{ quoteMaxLength: 'many' }, { quoteMaxLength: 4000, criteriaPrompt: '' }],
    [{ quoteMaxLength: Infinity }, { quoteMaxLength: 4000, criteriaPrompt: '' }],
    [undefined, { quoteMaxLength: 4000, criteriaPrompt: '' }],
    ['text', { quoteMaxLength: 4000, criteriaPrompt: '' }],
  ])('%j', (input, expected) => {
    expect(normalizeJudgeSettings(input)).toEqual(expected);
  });
});

describe('configStore', () => {
  it('loads once, normalizing the judge and keeping unknown fields; a failure leaves the defaults', async () => {
    vi.resetModules();
    const first = (await import('./configStore')).configStore;
    answer = {
      status: 200,
      body: JSON.stringify({
        code: 200,
        data: {
          monitor: { defaultMinCosine: 0.5, defaultJudge: { quoteMaxLength: 50, criteriaPrompt: 'y'.repeat(3000) } },
          community: { enabled: true, channels: [{ id: 'c' }] },
          extra: { kept: 1 },
        },
      }),
    };
    await Promise.all([first.getState().load(), first.getState().load()]);
    await first.getState().load();
    expect(sent.filter((c) => c.url === `${API_BASE_URL}/app/init-config`)).toHaveLength(1);
    expect(first.getState()).toMatchObject({
      loaded: true,
      config: {
        monitor: { defaultMinCosine: 0.5, defaultJudge: { quoteMaxLength: 200, criteriaPrompt: 'y'.repeat(2000) } },
        app: { defaultTimezone: 'Asia/Shanghai', defaultLocale: 'en' },
        community: { enabled: true, channels: [{ id: 'c' }] },
        extra: { kept: 1 },
      },
    });

    answer = { status: 503, body: html };
    await configStore.getState().load();
    expect(configStore.getState()).toMatchObject({
      loaded: true,
      config: {
        monitor: { defaultMinCosine: 0.46, defaultJudge: { quoteMaxLength: 4000, criteriaPrompt: '' } },
        community: { enabled: false, channels: [] },
      },
    });
  });
});
