import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page, Route } from '@playwright/test';
import { expect, test as base } from './fixtures';

// The built bundle calls the service at its default build setting; these tests
// hand those calls to a fresh seeded reference service of their own.
const BUILT_IN_API_ORIGIN = 'http://127.0.0.1:8787';
const SERVICE_DIR = fileURLToPath(new URL('../../service/', import.meta.url));
const DEMO = { account: 'demo@norvale.local', password: 'norvale-demo' };

interface DemoService {
  url: string;
  token: string;
  session: string;
}

async function startService(dataDir: string): Promise<{ url: string; child: ChildProcess }> {
  const child = spawn(
    process.execPath,
    [join(SERVICE_DIR, 'scripts/start-test-server.mjs'), '--port', '0', '--data', dataDir, '--seed', 'demo'],
    { env: { ...process.env, NORVALE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] },
  );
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
  return { url, child };
}

async function call<T>(service: { url: string; token?: string }, method: string, path: string, body?: unknown): Promise<T> {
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

async function forwardToService(page: Page, serviceUrl: string): Promise<void> {
  await page.route(`${BUILT_IN_API_ORIGIN}/api/**`, async (route: Route) => {
    const request = route.request();
    const cors = {
      'access-control-allow-origin': request.headers()['origin'] ?? '*',
      'access-control-allow-headers': 'authorization, content-type, accept-language, x-lang, x-time-zone',
      'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE',
    };
    if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: cors });
    const headers = { ...request.headers() };
    delete headers['origin'];
    try {
      const response = await route.fetch({ url: request.url().replace(BUILT_IN_API_ORIGIN, serviceUrl), headers });
      await route.fulfill({ response, headers: { ...response.headers(), ...cors } });
    } catch (error) {
      // A page that closed meanwhile no longer wants the answer.
      if (!page.isClosed()) throw error;
    }
  });
}

const test = base.extend<{ signedIn: Page }, { service: DemoService }>({
  service: [
    // eslint-disable-next-line no-empty-pattern -- Playwright reads the fixture list from the pattern
    async ({}, use) => {
      const dataDir = mkdtempSync(join(tmpdir(), 'norvale-home-e2e-'));
      const { url, child } = await startService(dataDir);
      try {
        const login = await call<{ access_token: string; user: Record<string, unknown> }>({ url }, 'POST', '/auth/login', DEMO);
        const user = login.user;
        const session = JSON.stringify({
          token: login.access_token,
          user: {
            id: String(user.id ?? user._id),
            email: user.email,
            username: user.username,
            timeZone: user.timeZone,
            locale: 'en',
          },
        });
        await use({ url, token: login.access_token, session });
      } finally {
        child.kill('SIGTERM');
        rmSync(dataDir, { recursive: true, force: true });
      }
    },
    { scope: 'worker' },
  ],
  signedIn: async ({ page, service }, use) => {
    await forwardToService(page, service.url);
    await page.addInitScript(
      ([record]) => {
        if (!sessionStorage.getItem('seeded')) {
          localStorage.setItem('norvale_auth', record!);
          localStorage.setItem('norvale_web_locale', 'en');
          sessionStorage.setItem('seeded', '1');
        }
      },
      [service.session],
    );
    const problems: string[] = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await use(page);
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    expect(problems, 'page errors').toEqual([]);
  },
});

interface MonitorRow {
  id: string;
  title: string;
  createStatus: string;
}

test.describe('home brief page', () => {
  test('shows the board, the developments of the day and the side column of the demo account', async ({
    signedIn: page,
    service,
    shot,
    checkA11y,
  }) => {
    await page.setViewportSize({ width: 1440, height: 900 });
    const monitors = await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=24');
    const visible = monitors.filter((m) => m.createStatus !== 'failed');
    const summary = await call<{ gateStats: { total: number; drop: number } }>(service, 'GET', '/monitors/metrics-summary?recentHours=24');
    const feed = await call<{ items: Array<{ id: string; monitorId: string }>; todayCount: number }>(
      service,
      'GET',
      '/users/me/home-feed?recentHours=24',
    );
    expect(feed.items.length, 'the demo data has developments of the last day').toBeGreaterThan(0);

    await page.goto('/app/home');
    await expect(page.getByRole('heading', { level: 1, name: 'What just happened on what you care about' })).toBeVisible();
    await expect(page.getByTestId('live-clock')).toContainText('LIVE');
    await expect(page.getByTestId('live-clock').locator('time')).toHaveText(/^\d{2}:\d{2} UTC[+-]\d+(\.\d+)?$/);

    // The board's counters agree with the service's answers for the same day.
    const board = page.getByRole('region', { name: "Today's board" });
    const counter = (label: string) => board.locator('div', { has: page.getByText(label, { exact: true }) }).locator('dd');
    const grouped = (n: number) => new Intl.NumberFormat().format(n);
    await expect(counter('Monitors')).toHaveText(grouped(visible.length));
    await expect(counter('Judged today')).toHaveText(grouped(summary.gateStats.total));
    await expect(counter('Filtered')).toHaveText(grouped(summary.gateStats.drop));

    // The ticker shows three rows with the middle one current, and moves on.
    const ticker = board.getByRole('list', { name: 'Latest gate decisions' });
    await expect(ticker.locator('li')).toHaveCount(3);
    await expect(ticker.locator('li').nth(1)).toHaveAttribute('data-current', 'true');
    const first = await ticker.locator('[data-current]').innerText();
    await expect.poll(() => ticker.locator('[data-current]').innerText(), { timeout: 6_000 }).not.toBe(first);

    // Developments of the day, each one link to its monitor's overview.
    const developments = page.getByRole('region', { name: `${feed.todayCount} clues today` });
    const rows = developments.locator('[data-feed-item-id]');
    await expect(rows).toHaveCount(feed.items.length);
    await expect(developments.getByText('Today', { exact: true })).toBeVisible();

    // The side column: the hottest monitors and the first four of the watch matrix.
    const matrix = page.getByRole('region', { name: 'Watch matrix' });
    await expect(matrix.getByRole('link')).toHaveCount(Math.min(4, visible.length));
    const heat = page.getByRole('region', { name: 'Heat' });
    await expect(heat.getByRole('link').first()).toContainText(/\d+\.\d$/);

    // The ticker's faded rows (42 % opacity, hidden from assistive technology)
    // preview entries that each become the readable current row in turn.
    await checkA11y(page, { include: '[data-area="home"]', exclude: ['[data-testid="gate-ticker"] li[aria-hidden="true"]'] });
    await shot('home');

    await rows.first().getByRole('link').click();
    await expect(page).toHaveURL(new RegExp(`/app/monitors\\?monitor=${feed.items[0]!.monitorId}$`));
  });

  test('on a narrow window keeps the clock beside the heading and leaves the side column out', async ({ signedIn: page, shot }) => {
    await page.setViewportSize({ width: 700, height: 900 });
    await page.goto('/app/home');
    const heading = page.getByRole('heading', { level: 1 });
    await expect(page.locator('[data-feed-item-id]').first()).toBeVisible();
    const headingBox = (await heading.boundingBox())!;
    const clockBox = (await page.getByTestId('live-clock').boundingBox())!;
    expect(clockBox.x).toBeGreaterThan(headingBox.x + headingBox.width - 1);
    expect(clockBox.y).toBeLessThan(headingBox.y + headingBox.height);
    await expect(page.getByRole('region', { name: 'Watch matrix' })).toBeHidden();
    await shot('home-narrow');
  });

  test('re-reads the gate tape every 20 s while open and stops when the page is left', async ({ signedIn: page }) => {
    await page.clock.install();
    let tapeCalls = 0;
    page.on('request', (request) => {
      if (request.url().includes('/monitors/gate-tape')) tapeCalls += 1;
    });
    await page.goto('/app/home');
    await expect(page.getByRole('list', { name: 'Latest gate decisions' })).toBeVisible();
    expect(tapeCalls).toBe(1);
    await page.clock.runFor(20_500);
    await expect.poll(() => tapeCalls).toBe(2);

    await page.getByRole('link', { name: 'Community' }).click();
    await expect(page).toHaveURL(/\/app\/community$/);
    await page.clock.runFor(60_000);
    await page.waitForTimeout(300);
    expect(tapeCalls).toBe(2);
  });
});
