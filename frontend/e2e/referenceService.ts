// A fresh reference service per test worker. It serves the built UI as well,
// and the page calls its own origin, so several runs on one machine never meet.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page, Route } from '@playwright/test';
import { expect, test as base } from './fixtures';

export const BUILT_IN_API_ORIGIN = 'http://127.0.0.1:8787';
export const SERVICE_DIR = fileURLToPath(new URL('../../service/', import.meta.url));
export const DEMO = { account: 'demo@norvale.local', password: 'norvale-demo' };
// Creation steps are short so that following a new monitor takes seconds.
const CREATE_STEP_MS = 600;
/** A topic that contains this text fails its creation once the baseline backfill starts. */
export const CREATE_FAIL_MARKER = '[fail-creation]';

export interface ReferenceService {
  url: string;
  dataDir: string;
}

export interface RunningService {
  service: ReferenceService;
  stop: () => void;
}

/** Starts the service's test server on a free port with a data folder of its own. */
export async function startReferenceService(
  tag: string,
  seed: 'demo' | 'none',
  createStepMs: number = CREATE_STEP_MS,
): Promise<RunningService> {
  const dataDir = mkdtempSync(join(tmpdir(), `norvale-${tag}-e2e-`));
  const child = spawn(
    process.execPath,
    [
      join(SERVICE_DIR, 'scripts/start-test-server.mjs'),
      ...['--port', '0', '--data', dataDir, '--seed', seed, '--create-step-ms', String(createStepMs)],
      ...['--create-fail-marker', CREATE_FAIL_MARKER],
    ],
    { env: { ...process.env, NORVALE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const stop = () => {
    child.kill('SIGTERM');
    rmSync(dataDir, { recursive: true, force: true });
  };
  try {
    const url = await new Promise<string>((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error(`reference service did not start: ${out}`)), 60_000);
      child.stdout!.on('data', (chunk: Buffer) => {
        out += chunk.toString();
        const match = /NORVALE_SERVICE_URL=(\S+)/.exec(out);
        if (match) {
          clearTimeout(timer);
          resolve(match[1]!);
        }
      });
      child.on('exit', (code) => reject(new Error(`reference service exited with ${code}: ${out}`)));
    });
    return { service: { url, dataDir }, stop };
  } catch (error) {
    stop();
    throw error;
  }
}

/**
 * Records the page's calls to the service at `serviceUrl` ("METHOD /path
 * token|-") and answers the list they are recorded in. The service serves the
 * UI itself and a browser page calls its own origin, so the page is opened on
 * `serviceUrl` (the `test` fixtures make it the base URL) and its calls are
 * only watched. A page that plays the shell keeps the shell's build setting,
 * the built-in address of the local service: those calls are handed to
 * `serviceUrl`, so that no test ever reaches another instance.
 */
export async function forwardToService(page: Page, serviceUrl: string): Promise<string[]> {
  const seen: string[] = [];
  const record = (method: string, url: string, authorization: string | undefined) =>
    seen.push(`${method} ${new URL(url).pathname} ${authorization ? 'token' : '-'}`);
  const ownApi = `${new URL(serviceUrl).origin}/api/`;
  page.on('request', (request) => {
    if (request.url().startsWith(ownApi)) record(request.method(), request.url(), request.headers()['authorization']);
  });
  await page.route(`${BUILT_IN_API_ORIGIN}/api/**`, async (route: Route) => {
    const request = route.request();
    const cors = {
      'access-control-allow-origin': request.headers()['origin'] ?? '*',
      'access-control-allow-headers': 'authorization, content-type, accept-language, x-lang, x-time-zone',
      'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE',
    };
    if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: cors });
    const target = request.url().replace(BUILT_IN_API_ORIGIN, serviceUrl);
    record(request.method(), target, request.headers()['authorization']);
    const headers = { ...request.headers() };
    delete headers['origin'];
    try {
      const response = await route.fetch({ url: target, headers });
      await route.fulfill({ response, headers: { ...response.headers(), ...cors } });
    } catch (error) {
      // A page that is gone (a reload, the end of a test) no longer wants the answer.
      if (!page.isClosed() && !/closed|disposed/i.test(String(error))) throw error;
    }
  });
  return seen;
}

/** One call to the service's API; fails with the service's message unless the envelope says 200. */
export async function call<T>(
  service: { url: string; token?: string },
  method: string,
  path: string,
  body?: unknown,
): Promise<T> {
  const response = await fetch(`${service.url}/api${path}`, {
    method,
    headers: {
      'content-type': 'application/json',
      ...(service.token ? { authorization: `Bearer ${service.token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = (await response.json()) as { code: number; data: T; message?: string };
  if (payload.code !== 200) throw new Error(`${method} ${path} failed: ${payload.message}`);
  return payload.data;
}

/** The stored session record (as the UI keeps it) of a sign-in answer. */
export function sessionRecord(
  answer: { access_token: string; user: Record<string, unknown> },
  locale: unknown = 'en',
): string {
  const user = answer.user;
  return JSON.stringify({
    token: answer.access_token,
    user: {
      id: String(user.id ?? user._id),
      email: user.email,
      username: user.username,
      timeZone: user.timeZone,
      locale,
    },
  });
}

/**
 * Puts a stored session record into local storage before the first page of the
 * test loads, once per tab: a reload then finds what the page itself left there
 * (a sign-out, a replaced token). `webLocale` stores the web language as well.
 */
export async function seedSession(page: Page, record: string, webLocale = ''): Promise<void> {
  await page.addInitScript(
    ([value, locale]) => {
      if (!sessionStorage.getItem('seeded')) {
        localStorage.setItem('norvale_auth', value!);
        if (locale) localStorage.setItem('norvale_web_locale', locale);
        sessionStorage.setItem('seeded', '1');
      }
    },
    [record, webLocale],
  );
}

export interface DemoService {
  url: string;
  token: string;
  /** The demo user's stored session record. */
  session: string;
  monitors: Array<{ id: string; title: string }>;
}

/** Signs the demo user in on the service at `url`: its token, stored session record and monitors. */
export async function signInAsDemo(url: string): Promise<Omit<DemoService, 'url'>> {
  const login = await call<{ access_token: string; user: Record<string, unknown> }>(
    { url },
    'POST',
    '/auth/login',
    DEMO,
  );
  const token = login.access_token;
  const monitors = await call<DemoService['monitors']>({ url, token }, 'GET', '/monitors?recentHours=168');
  return { token, session: sessionRecord(login), monitors };
}

/**
 * `service`: a seeded service per worker, signed in as the demo user, whose
 * address is the base URL of the test's pages;
 * `signedIn`: a page whose first load finds the demo session and English, and
 * which fails the test on any uncaught page error. A spec that needs another
 * kind of demo service (one it drives, say) overrides `service` and keeps
 * `signedIn`.
 */
export const test = base.extend<{ signedIn: Page }, { service: DemoService; createStepMs: number }>({
  // A spec that watches a creation step by step sets longer steps with test.use.
  createStepMs: [CREATE_STEP_MS, { scope: 'worker', option: true }],
  // Pages open on the worker's service, which serves the UI and its API.
  baseURL: async ({ service }, use) => {
    await use(service.url);
  },
  service: [
    async ({ createStepMs }, use) => {
      const { service, stop } = await startReferenceService('demo', 'demo', createStepMs);
      try {
        await use({ url: service.url, ...(await signInAsDemo(service.url)) });
      } finally {
        stop();
      }
    },
    { scope: 'worker', timeout: 90_000 },
  ],
  signedIn: async ({ page, service }, use) => {
    await forwardToService(page, service.url);
    await seedSession(page, service.session, 'en');
    const problems: string[] = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await use(page);
    // Polls may still be on their way when a test ends.
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    expect(problems, 'page errors').toEqual([]);
  },
});

export { expect };
