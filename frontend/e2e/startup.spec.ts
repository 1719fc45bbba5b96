import { spawnSync } from 'node:child_process';
import type { Page } from '@playwright/test';
import { expect, test as base } from './fixtures';
import {
  BUILT_IN_API_ORIGIN,
  DEMO,
  SERVICE_DIR,
  call,
  forwardToService,
  seedSession,
  sessionRecord,
  startReferenceService,
  type ReferenceService,
} from './referenceService';

async function signInOnService(serviceUrl: string): Promise<string> {
  const answer = await call<{ access_token: string; user: Record<string, unknown> }>(
    { url: serviceUrl },
    'POST',
    '/auth/login',
    DEMO,
  );
  return sessionRecord(answer, answer.user.locale);
}

/** Seeds the session once, and counts the tab's page loads in `loads`. */
async function seedCountedSession(page: Page, record: string): Promise<void> {
  await seedSession(page, record);
  await page.addInitScript(() =>
    sessionStorage.setItem('loads', String(Number(sessionStorage.getItem('loads') ?? 0) + 1)),
  );
}

const test = base.extend<{ api: string[] }, { referenceService: ReferenceService }>({
  referenceService: [
    // eslint-disable-next-line no-empty-pattern -- Playwright reads the fixture list from the pattern
    async ({}, use) => {
      const { service, stop } = await startReferenceService('startup', 'demo');
      try {
        await use(service);
      } finally {
        stop();
      }
    },
    { scope: 'worker' },
  ],
  baseURL: async ({ referenceService }, use) => {
    await use(referenceService.url);
  },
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

test('served by a service on any port, the UI signs in against that service and no other', async ({
  page,
  referenceService,
}) => {
  // Another instance may listen on the built-in address; nothing may reach it.
  const elsewhere: string[] = [];
  await page.route(`${BUILT_IN_API_ORIGIN}/**`, (route) => {
    elsewhere.push(route.request().url());
    return route.abort();
  });
  const own: string[] = [];
  page.on('request', (request) => {
    if (request.url().startsWith(`${referenceService.url}/api/`)) own.push(new URL(request.url()).pathname);
  });
  expect(new URL(referenceService.url).port).not.toBe('8787');
  await page.goto('/login');
  await page.getByLabel('Email').fill(DEMO.account);
  await page.getByLabel('Password').fill(DEMO.password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await expect(page.getByRole('navigation', { name: 'Primary navigation' })).toBeVisible();
  expect(own).toContain('/api/auth/login');
  expect(elsewhere).toEqual([]);
});

test('a stored valid session reaches the frame, loading no shell code', async ({ page, api, referenceService }) => {
  const scripts: string[] = [];
  page.on('request', (request) => {
    if (request.resourceType() === 'script') scripts.push(new URL(request.url()).pathname);
  });
  await seedCountedSession(page, await signInOnService(referenceService.url));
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
  await seedCountedSession(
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
    [
      '--prefix',
      SERVICE_DIR,
      'run',
      '--silent',
      'admin',
      '--',
      'impersonate',
      '--user',
      DEMO.account,
      '--data',
      referenceService.dataDir,
    ],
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

// The page side of the shell in a real browser: a stand-in for the shell's
// injected page API records every command and keeps its secure storage and
// store files in session storage, so that they outlive a reload as the shell's do.
const FAKE_SHELL = `
(() => {
  const keep = (name, fallback) => JSON.parse(sessionStorage.getItem(name) ?? JSON.stringify(fallback));
  const save = (name, value) => sessionStorage.setItem(name, JSON.stringify(value));
  const handlers = {
    'plugin:store|get': (a) => (keep('shell.files', {})[a.file] ?? {})[a.key] ?? null,
    'plugin:store|set': (a) => { const f = keep('shell.files', {}); (f[a.file] ??= {})[a.key] = a.value; save('shell.files', f); return null; },
    'plugin:store|save': () => null,
    'plugin:autostart|enable': () => null,
    'plugin:autostart|disable': () => null,
    'plugin:secure_storage|get': (a) => keep('shell.secure', {})[a.key] ?? null,
    'plugin:secure_storage|set': (a) => { const s = keep('shell.secure', {}); s[a.key] = a.value; save('shell.secure', s); return null; },
    'plugin:secure_storage|remove': (a) => { const s = keep('shell.secure', {}); delete s[a.key]; save('shell.secure', s); return null; },
    'plugin:window|set_theme': () => null,
    'plugin:opener|open_url': () => null,
  };
  window.__NORVALE__ = {
    async invoke(cmd, args = {}) {
      const calls = keep('shell.calls', []);
      calls.push([cmd, args]);
      save('shell.calls', calls);
      if (!handlers[cmd]) throw new Error('unknown command ' + cmd);
      return handlers[cmd](args);
    },
    async listen() { return () => {}; },
  };
})();
`;

test.describe('inside a shell', () => {
  const calls = (page: Page) =>
    page.evaluate(
      () => JSON.parse(sessionStorage.getItem('shell.calls') ?? '[]') as [string, Record<string, unknown>][],
    );

  test.beforeEach(async ({ page }) => {
    await page.addInitScript(FAKE_SHELL);
  });

  test('start-up turns launch at log-in on once, then restores the session from the secure copy', async ({
    page,
    api,
    referenceService,
  }) => {
    void api;
    const record = await signInOnService(referenceService.url);
    await page.goto('/');
    await page.evaluate((value) => {
      sessionStorage.setItem('shell.secure', JSON.stringify({ norvale_auth: value }));
      sessionStorage.removeItem('shell.calls');
      localStorage.clear();
    }, record);

    await page.goto('/app/me');
    await expect(page.getByTestId('nav-rail')).toBeVisible();
    await expect(page).toHaveURL(/\/app\/(me|home)$/);
    // Inside the shell the token is kept in the secure copy and in memory, never in local storage.
    expect(await page.evaluate(() => localStorage.getItem('norvale_auth'))).toBeNull();
    const names = (await calls(page)).map(([cmd]) => cmd);
    expect(names.indexOf('plugin:autostart|enable')).toBeLessThan(names.indexOf('plugin:secure_storage|get'));
    expect(await calls(page)).toContainEqual([
      'plugin:store|set',
      { file: 'norvale-desktop.dat', key: 'autostart.enabled', value: true },
    ]);

    // The user turned it off meanwhile: later start-ups keep it off.
    await page.evaluate(() => {
      const files = JSON.parse(sessionStorage.getItem('shell.files') ?? '{}');
      files['norvale-desktop.dat']['autostart.enabled'] = false;
      sessionStorage.setItem('shell.files', JSON.stringify(files));
      sessionStorage.removeItem('shell.calls');
    });
    await page.reload();
    await expect.poll(async () => (await calls(page)).map(([cmd]) => cmd)).toContain('plugin:autostart|disable');
    expect((await calls(page)).map(([cmd]) => cmd)).not.toContain('plugin:autostart|enable');
  });

  test('report and web links open in the default browser; app links and modified clicks stay', async ({
    page,
    api,
  }) => {
    void api;
    await page.goto('/login');
    await page.evaluate(() => {
      for (const [id, href] of [
        ['report', '/r/abc'],
        ['web', ' https://example.org/x '],
        ['inside', '/legal/terms'],
      ]) {
        const a = document.createElement('a');
        a.id = id;
        a.href = href!;
        a.textContent = id!;
        document.body.prepend(a);
      }
      sessionStorage.removeItem('shell.calls');
    });
    await page.click('#report');
    await page.click('#web');
    await expect
      .poll(async () => (await calls(page)).filter(([cmd]) => cmd === 'plugin:opener|open_url'))
      .toEqual([
        ['plugin:opener|open_url', { url: 'http://127.0.0.1:8787/r/abc' }],
        ['plugin:opener|open_url', { url: 'https://example.org/x' }],
      ]);
    expect(page.url()).toMatch(/\/login$/);
    // Held modifier keys leave the click to the web view (kept from following it here).
    const leftAlone = await page.evaluate(() => {
      let prevented = true;
      window.addEventListener(
        'click',
        (event) => {
          prevented = event.defaultPrevented;
          event.preventDefault();
        },
        { once: true },
      );
      const click = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ctrlKey: true });
      document.getElementById('report')!.dispatchEvent(click);
      return !prevented;
    });
    expect(leftAlone).toBe(true);
    await Promise.all([page.waitForURL('**/legal/terms'), page.click('#inside')]);
    expect((await calls(page)).filter(([cmd]) => cmd === 'plugin:opener|open_url')).toHaveLength(2);
  });
});
