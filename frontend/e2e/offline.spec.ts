import type { Page } from '@playwright/test';
import { call, expect, test } from './referenceService';

interface MonitorRow {
  id: string;
  title: string;
  isOfficial?: boolean;
}

/** The service gone as far as the page can tell: its API and realtime refuse connections; the UI's own files still load. */
async function cutService(page: Page): Promise<void> {
  await page.route(/\/(api|socket\.io)\//, (route) => route.abort('connectionrefused'));
}

async function restoreService(page: Page): Promise<void> {
  await page.unroute(/\/(api|socket\.io)\//);
}

const keptDatabases = (page: Page) =>
  page.evaluate(async () =>
    (await indexedDB.databases()).map((db) => db.name ?? '').filter((name) => name.startsWith('norvale-kept-answers:')),
  );

/** The query keys of the answers kept so far; a kept answer is written a moment after it shows. */
const keptKeys = (page: Page) =>
  page.evaluate(async () => {
    const found = (await indexedDB.databases()).find((db) => db.name?.startsWith('norvale-kept-answers:'));
    if (!found?.name) return [];
    const db = await new Promise<IDBDatabase>((resolve, reject) => {
      const request = indexedDB.open(found.name!);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    try {
      if (!db.objectStoreNames.contains('answers')) return [];
      const request = db.transaction('answers').objectStore('answers').getAllKeys();
      const keys = await new Promise<IDBValidKey[]>((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      return keys.map((key) => String(key).slice(String(key).indexOf('-') + 1));
    } finally {
      db.close();
    }
  });

test.describe('the last state, readable offline', () => {
  test.use({ viewport: { width: 1280, height: 900 } });
  test.setTimeout(120_000);

  test('a start without the service shows the kept home and monitor under the offline line, refuses a save at once, keeps what was typed and recovers by itself', async ({
    signedIn: page,
    service,
    shot,
    checkA11y,
  }) => {
    const own = (await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160')).find((m) => !m.isOfficial)!;
    const homeHeading = page.getByRole('heading', { level: 1, name: 'What just happened on what you care about' });
    const matrix = page.getByRole('region', { name: 'Watch matrix' });
    const developments = page.getByTestId('developments-scroll').locator('[data-development-id]');
    const line = page.getByTestId('offline-line');

    // What the user saw while the service answered.
    await page.goto('/app/home');
    await expect(homeHeading).toBeVisible();
    await expect(matrix.getByRole('link').first()).toBeVisible();
    const matrixText = (await matrix.textContent()) ?? '';
    await page.goto(`/app/monitors/${own.id}/developments`);
    await expect(developments.first()).toBeVisible();
    const developmentIds = await developments.evaluateAll((els) =>
      els.map((el) => el.getAttribute('data-development-id')),
    );
    await page.goto(`/app/monitors?monitor=${own.id}`);
    const brief = page.getByTestId('brief-paragraphs');
    await expect(brief.locator('p').first()).toBeVisible();
    const briefText = (await brief.textContent()) ?? '';
    await expect(line).toHaveCount(0);
    await expect.poll(() => keptDatabases(page)).toHaveLength(1);
    // Closing the page while an answer is being written loses that one answer; a user who saw it for a moment
    // would not expect it back, so the test waits for what it reads offline to be kept.
    const wanted = [
      ['home', 'board'],
      ['monitors', 'list'],
      ['monitors', own.id, 'developments'],
      ['monitors', own.id, 'brief'],
    ].map((key) => JSON.stringify(key).slice(0, -1));
    await expect
      .poll(async () => {
        const keys = await keptKeys(page);
        return wanted.filter((prefix) => !keys.some((key) => key.startsWith(prefix)));
      })
      .toEqual([]);

    // The next start finds no service: the kept answers show under one calm line.
    await cutService(page);
    await page.goto('/app/home');
    await expect(line).toBeVisible();
    await expect(line.locator('p')).toHaveText(/^Offline — showing what was last loaded at \d{2}:\d{2}$/);
    await expect(line.getByRole('button', { name: 'Retry' })).toBeVisible();
    await expect(matrix).toHaveText(matrixText);
    await checkA11y(page, { include: '[data-testid="offline-line"]' });
    await shot('offline-home');
    await page.goto(`/app/monitors/${own.id}/developments`);
    await expect(line).toBeVisible();
    await expect
      .poll(() => developments.evaluateAll((els) => els.map((el) => el.getAttribute('data-development-id'))))
      .toEqual(developmentIds);
    await shot('offline-developments');
    // The overview opens on the brief it last showed, with no error of its own.
    await page.goto(`/app/monitors?monitor=${own.id}`);
    await expect(line).toBeVisible();
    await expect(brief).toHaveText(briefText);
    await expect(page.getByRole('alert')).toHaveCount(0);

    // The service answers again: the line goes by itself.
    await restoreService(page);
    await expect(line).toHaveCount(0, { timeout: 20_000 });

    // A settings form half written when the service goes: the save is refused at once and the text stays.
    await page.goto(`/app/monitors/${own.id}/settings`);
    await expect(page.getByTestId('settings-status')).toHaveText('Saved');
    await cutService(page);
    const notes = page.getByLabel('Notes', { exact: true });
    await notes.fill('Only shipments, not announcements');
    const started = Date.now();
    // The first save is what finds the service gone; it fails as a lost request does.
    await page.getByRole('button', { name: 'Save' }).click();
    await expect(line).toBeVisible();
    await expect(notes).toHaveValue('Only shipments, not announcements');
    await page.getByRole('button', { name: 'Save' }).click();
    await expect(page.getByRole('alert')).toHaveText(
      'The service cannot be reached, so this change was not sent. Try again once the connection is back.',
    );
    expect(Date.now() - started).toBeLessThan(15_000);
    await expect(notes).toHaveValue('Only shipments, not announcements');
    await expect(page).toHaveURL(new RegExp(`/app/monitors/${own.id}/settings`));

    // Back again: the retry brings the line down, the same form saves.
    await restoreService(page);
    await line.getByRole('button', { name: 'Retry' }).click();
    await expect(line).toHaveCount(0);
    await expect(notes).toHaveValue('Only shipments, not announcements');
    await page.getByRole('button', { name: 'Save' }).click();
    await expect(page).toHaveURL(new RegExp(`/app/monitors\\?monitor=${own.id}$`));

    // Signing out deletes this account's kept answers.
    await page.getByRole('button', { name: 'Log out' }).click();
    await page.getByRole('alertdialog', { name: 'Log out?' }).getByRole('button', { name: 'Log out' }).click();
    await expect(page).toHaveURL(/\/login/);
    await expect.poll(() => keptDatabases(page)).toEqual([]);
  });
});
