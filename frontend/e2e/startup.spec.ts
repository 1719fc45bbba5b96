import type { Page, Route } from '@playwright/test';
import { expect, test } from './fixtures';

// The built bundle talks to the service at its default build setting; these
// tests answer for the service at that address.
const API = 'http://127.0.0.1:8787/api';

const SESSION = JSON.stringify({
  token: 'tok-e2e',
  user: { id: 'u1', email: 'ann@example.org', username: 'Ann', timeZone: 'Asia/Shanghai', locale: 'en' },
});

type Answer = { status: number; body: unknown };

async function answerService(page: Page, answers: Record<string, Answer>): Promise<string[]> {
  const seen: string[] = [];
  await page.route(`${API}/**`, async (route: Route) => {
    const request = route.request();
    const cors = {
      'access-control-allow-origin': '*',
      'access-control-allow-headers': '*',
      'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE',
    };
    if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: cors });
    const path = new URL(request.url()).pathname.slice('/api'.length);
    seen.push(`${request.method()} ${path} ${request.headers()['authorization'] ?? '-'}`);
    const answer = answers[`${request.method()} ${path}`] ?? { status: 404, body: { message: 'not here' } };
    return route.fulfill({
      status: answer.status,
      headers: { ...cors, 'content-type': 'application/json' },
      body: JSON.stringify(answer.body),
    });
  });
  return seen;
}

const initConfig: Answer = { status: 200, body: { code: 200, data: {} } };

test('the pre-paint script paints dark for a stored "dark", then the bundle stores "light"', async ({ page, shot }) => {
  await answerService(page, { 'GET /app/init-config': initConfig });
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

test('a signed-out visit to an /app path lands on /login with the return path', async ({ page }) => {
  await answerService(page, { 'GET /app/init-config': initConfig });
  await page.goto('/app/me?tab=security');
  await expect(page).toHaveURL(/\/login$/);
  const from = await page.evaluate(() => (history.state as { usr?: { from?: string } } | null)?.usr?.from);
  expect(from).toBe('/app/me');
});

test('a stored valid session reaches the frame, loading no shell code', async ({ page }) => {
  const scripts: string[] = [];
  page.on('request', (request) => {
    if (request.resourceType() === 'script') scripts.push(new URL(request.url()).pathname);
  });
  const seen = await answerService(page, {
    'GET /app/init-config': initConfig,
    'GET /monitors/has-any': { status: 200, body: { code: 200, data: { hasMonitors: true } } },
  });
  await page.addInitScript((record) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('norvale_auth', record);
      sessionStorage.setItem('seeded', '1');
    }
  }, SESSION);
  await page.goto('/app');
  await expect(page).toHaveURL(/\/app\/home$/);
  expect(seen).toContain('GET /monitors/has-any Bearer tok-e2e');
  await page.goto('/login');
  await expect(page).toHaveURL(/\/app\/home$/);
  expect(scripts.length).toBeGreaterThan(0);
  expect(scripts.filter((path) => /shellBridge|desktopAuthRestore|secureStorage|autostart|opener/.test(path))).toEqual([]);
});

test('a 401 from the service reloads the page on /login with the path and query to return to', async ({ page }) => {
  await answerService(page, {
    'GET /app/init-config': initConfig,
    'GET /monitors/has-any': { status: 401, body: { message: 'token expired' } },
  });
  await page.addInitScript((record) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('norvale_auth', record);
      sessionStorage.setItem('seeded', '1');
    }
    sessionStorage.setItem('loads', String(Number(sessionStorage.getItem('loads') ?? 0) + 1));
  }, SESSION);
  await page.goto('/app/monitors?monitor=7');
  await expect(page).toHaveURL(/\/login\?from=%2Fapp%2Fmonitors%3Fmonitor%3D7$/);
  expect(await page.evaluate(() => localStorage.getItem('norvale_auth'))).toBeNull();
  // The UI starts again as a new page, signed out.
  expect(await page.evaluate(() => sessionStorage.getItem('loads'))).toBe('2');
});
