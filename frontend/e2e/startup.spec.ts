import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page, Route } from '@playwright/test';
import { expect, test as base } from './fixtures';

// The built bundle calls the service at its default build setting; the tests
// hand those calls to a fresh reference service of their own, so that several
// runs on one machine never meet.
const BUILT_IN_API_ORIGIN = 'http://127.0.0.1:8787';
const SERVICE_DIR = fileURLToPath(new URL('../../service/', import.meta.url));
const DEMO = { account: 'demo@norvale.local', password: 'norvale-demo' };

interface ReferenceService {
  url: string;
  dataDir: string;
}

async function startService(): Promise<{ service: ReferenceService; process: ChildProcess }> {
  const dataDir = mkdtempSync(join(tmpdir(), 'norvale-startup-e2e-'));
  const child = spawn(
    process.execPath,
    [join(SERVICE_DIR, 'scripts/start-test-server.mjs'), '--port', '0', '--data', dataDir, '--seed', 'demo'],
    { env: { ...process.env, NORVALE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const url = await new Promise<string>((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`reference service did not start: ${out}`)), 30_000);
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
  return { service: { url, dataDir }, process: child };
}

async function forwardToService(page: Page, serviceUrl: string): Promise<string[]> {
  const seen: string[] = [];
  await page.route(`${BUILT_IN_API_ORIGIN}/api/**`, async (route: Route) => {
    const request = route.request();
    const cors = {
      'access-control-allow-origin': request.headers()['origin'] ?? '*',
      'access-control-allow-headers': 'authorization, content-type, accept-language, x-lang, x-time-zone',
      'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE',
    };
    if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: cors });
    const target = request.url().replace(BUILT_IN_API_ORIGIN, serviceUrl);
    seen.push(`${request.method()} ${new URL(target).pathname} ${request.headers()['authorization'] ? 'token' : '-'}`);
    const headers = { ...request.headers() };
    delete headers['origin'];
    const response = await route.fetch({ url: target, headers });
    return route.fulfill({ response, headers: { ...response.headers(), ...cors } });
  });
  return seen;
}

async function signInOnService(serviceUrl: string): Promise<string> {
  const response = await fetch(`${serviceUrl}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(DEMO),
  });
  const { data } = (await response.json()) as {
    data: { access_token: string; user: Record<string, unknown> };
  };
  const user = data.user;
  return JSON.stringify({
    token: data.access_token,
    user: {
      id: String(user.id ?? user._id),
      email: user.email,
      username: user.username,
      timeZone: user.timeZone,
      locale: user.locale,
    },
  });
}

/** Puts a session record into local storage before the first page of the test runs, once. */
async function seedSession(page: Page, record: string): Promise<void> {
  await page.addInitScript((value) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('norvale_auth', value);
      sessionStorage.setItem('seeded', '1');
    }
    sessionStorage.setItem('loads', String(Number(sessionStorage.getItem('loads') ?? 0) + 1));
  }, record);
}

const test = base.extend<{ api: string[] }, { referenceService: ReferenceService }>({
  referenceService: [
    // eslint-disable-next-line no-empty-pattern -- Playwright reads the fixture list from the pattern
    async ({}, use) => {
      const { service, process: child } = await startService();
      await use(service);
      child.kill('SIGTERM');
      rmSync(service.dataDir, { recursive: true, force: true });
    },
    { scope: 'worker' },
  ],
  api: async ({ page, referenceService }, use) => {
    await use(await forwardToService(page, referenceService.url));
  },
});

test('the pre-paint script paints dark for a stored "dark", then the bundle stores "light"', async ({
  page,
  api,
  shot,
}) => {
  void api;
  await page.goto('/');
  await page.evaluate(() => localStorage.setItem('norvale_theme_preference', 'dark'));

  // Hold the application bundle back to see the page as it is before any script of it runs.
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
    await held;
    await route.continue();
  });
  // Module scripts hold DOMContentLoaded back, so only wait for the document to arrive.
  await page.goto('/app/home', { waitUntil: 'commit' });

  const painted = () =>
    page.evaluate(() => ({
      theme: document.documentElement.dataset.theme,
      scheme: document.documentElement.style.colorScheme,
      meta: document.querySelector('meta[name="theme-color"]')?.getAttribute('content'),
      background: getComputedStyle(document.body).backgroundColor,
      stored: localStorage.getItem('norvale_theme_preference'),
    }));
  await expect.poll(async () => (await painted()).background).toBe('rgb(28, 22, 18)');
  expect(await painted()).toMatchObject({ theme: 'dark', scheme: 'dark', meta: '#1a120e', stored: 'dark' });
  await shot('startup-prepaint-dark');

  release();
  await expect.poll(async () => (await painted()).theme).toBe('light');
  expect(await painted()).toMatchObject({
    scheme: 'light',
    meta: '#bdbab3',
    stored: 'light',
    background: 'rgb(243, 234, 216)',
  });
});

test('a signed-out visit to an /app path lands on /login with the return path', async ({ page, api }) => {
  await page.goto('/app/me?tab=security');
  await expect(page).toHaveURL(/\/login$/);
  const from = await page.evaluate(() => (history.state as { usr?: { from?: string } } | null)?.usr?.from);
  expect(from).toBe('/app/me');
  // The start-up configuration is loaded signed out as well.
  await expect.poll(() => api).toContain('GET /api/app/init-config -');
});

test('a stored valid session reaches the frame, loading no shell code', async ({ page, api, referenceService }) => {
  const scripts: string[] = [];
  page.on('request', (request) => {
    if (request.resourceType() === 'script') scripts.push(new URL(request.url()).pathname);
  });
  await seedSession(page, await signInOnService(referenceService.url));
  await page.goto('/app');
  await expect(page).toHaveURL(/\/app\/home$/);
  expect(api).toContain('GET /api/monitors/has-any token');
  // A signed-in visitor of the sign-in address is sent into the frame.
  await page.goto('/login');
  await expect(page).toHaveURL(/\/app\/home$/);
  expect(scripts.length).toBeGreaterThan(0);
  expect(scripts.filter((path) => /shellBridge|desktopAuthRestore|secureStorage|autostart|opener/.test(path))).toEqual(
    [],
  );
});

test('a 401 from the service reloads the page on /login with the path and query to return to', async ({
  page,
  api,
}) => {
  void api;
  await seedSession(
    page,
    JSON.stringify({
      token: 'a-token-the-service-never-issued',
      user: { id: 'u1', email: 'ann@example.org', username: 'Ann', timeZone: 'Asia/Shanghai', locale: 'en' },
    }),
  );
  await page.goto('/app/monitors?monitor=7');
  await expect(page).toHaveURL(/\/login\?from=%2Fapp%2Fmonitors%3Fmonitor%3D7$/);
  expect(await page.evaluate(() => localStorage.getItem('norvale_auth'))).toBeNull();
  // The UI starts again as a new page, signed out.
  expect(await page.evaluate(() => sessionStorage.getItem('loads'))).toBe('2');
});

test('an impersonation link opens a marked session and leaves no address with the code behind', async ({
  page,
  api,
  referenceService,
}) => {
  void api;
  const made = spawnSync(
    'npm',
    ['--prefix', SERVICE_DIR, 'run', '--silent', 'admin', '--', 'impersonate', '--user', DEMO.account, '--data', referenceService.dataDir],
    { encoding: 'utf8', env: { ...process.env, NORVALE_QUIET: '1' } },
  );
  const code = /code: (\S+)/.exec(made.stdout)?.[1];
  expect(code, made.stderr).toBeTruthy();

  await page.goto(`/impersonate#code=${encodeURIComponent(code!)}`);
  await expect(page).toHaveURL(/\/app\//);
  const record = JSON.parse((await page.evaluate(() => localStorage.getItem('norvale_auth'))) ?? 'null');
  expect(record).toMatchObject({ impersonation: true, user: { email: DEMO.account } });
  const back = await page.goBack();
  expect(back?.url() ?? page.url()).not.toContain('code=');

  // The code worked once; a second visit shows the service's refusal.
  await page.goto(`/impersonate#code=${encodeURIComponent(code!)}`);
  await expect(page.getByRole('alert')).toBeVisible();
});
