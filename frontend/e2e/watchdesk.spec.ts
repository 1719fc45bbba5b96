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
      const dataDir = mkdtempSync(join(tmpdir(), 'norvale-watchdesk-e2e-'));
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
  isOfficial?: boolean;
}

test.describe('watchdesk', () => {
  test('opens from the rail, lists own and official monitors beside the catalogue, and deletes an own monitor once confirmed', async ({
    signedIn: page,
    service,
    shot,
    checkA11y,
  }) => {
    await page.setViewportSize({ width: 1440, height: 900 });
    const monitors = await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160');
    const own = monitors.filter((m) => !m.isOfficial);
    const subscribed = monitors.filter((m) => m.isOfficial);
    expect(own.length, 'the demo account has monitors of its own').toBeGreaterThan(1);
    expect(subscribed.length, 'the demo account subscribes to official monitors').toBeGreaterThan(0);

    await page.goto('/app/home');
    await page.getByRole('link', { name: 'Watchdesk' }).click();
    await expect(page).toHaveURL(/\/app\/monitors\/manage$/);
    await expect(page.getByRole('heading', { level: 1, name: 'Watchdesk' })).toBeVisible();
    await expect(page.getByText('Invalid monitor ID')).toHaveCount(0);

    const rows = page.locator('[data-monitor-id]');
    await expect(rows).toHaveCount(monitors.length);
    const row = (id: string) => page.locator(`[data-monitor-id="${id}"]`);
    for (const m of subscribed) {
      await expect(row(m.id).getByText('Featured', { exact: true })).toBeVisible();
      await expect(row(m.id).getByRole('button', { name: 'Unsubscribe' })).toBeVisible();
    }
    for (const m of own) await expect(row(m.id).getByRole('button', { name: 'Delete' })).toBeVisible();
    await expect(row(own[0]!.id).getByRole('link', { name: own[0]!.title })).toHaveAttribute(
      'href',
      `/app/monitors?monitor=${own[0]!.id}`,
    );

    // The official catalogue fills the side column on a wide window.
    const catalogue = page.getByRole('region', { name: /Hot topics/ });
    await expect(catalogue).toHaveAttribute('data-variant', 'rail');
    await expect(catalogue.locator('[data-official-id]').first()).toBeVisible();
    for (const m of subscribed) await expect(catalogue.locator(`[data-official-id="${m.id}"]`).getByRole('link', { name: 'Open' })).toBeVisible();

    await checkA11y(page, { include: '[data-area="watchdesk"]' });
    await shot('watchdesk');

    // Declining sends nothing; confirming deletes on the service and drops the row.
    const victim = own[own.length - 1]!;
    let deletes = 0;
    page.on('request', (request) => {
      if (request.method() === 'DELETE') deletes += 1;
    });
    await row(victim.id).getByRole('button', { name: 'Delete' }).click();
    const dialog = page.getByRole('alertdialog', { name: 'Delete' });
    await expect(dialog).toContainText(`Delete monitor "${victim.title}"?`);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await expect(dialog).toHaveCount(0);
    expect(deletes).toBe(0);
    await expect(row(victim.id)).toBeVisible();

    await row(victim.id).getByRole('button', { name: 'Delete' }).click();
    await checkA11y(page, { include: '[role="alertdialog"]' });
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await expect(row(victim.id)).toHaveCount(0);
    await expect(rows).toHaveCount(monitors.length - 1);
    await expect(page.getByRole('alert')).toHaveCount(0);
    const after = await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160');
    expect(after.map((m) => m.id)).not.toContain(victim.id);
    expect(after).toHaveLength(monitors.length - 1);

    // Below 1024 px the catalogue follows the rows inside the page.
    await page.setViewportSize({ width: 900, height: 900 });
    await expect(catalogue).toHaveAttribute('data-variant', 'inline');
    await expect(page.getByTestId('watchdesk-list').getByRole('region', { name: /Hot topics/ })).toBeVisible();
    await shot('watchdesk-narrow');
  });
});
