// Screens whose code comes on demand: what the user sees while it is on its way,
// and when it does not arrive (a dropped connection, or a deploy while the app
// was open, which removes the old build's files).
import type { Page, Route } from '@playwright/test';
import { expect, test } from './referenceService';

/** Holds or fails every script the page asks for from now on, until lifted. */
async function interceptScripts(page: Page, handle: (route: Route) => Promise<void>) {
  const asked: string[] = [];
  await page.route('**/assets/*.js', async (route) => {
    asked.push(new URL(route.request().url()).pathname);
    await handle(route);
  });
  return asked;
}

async function openHome(page: Page) {
  await page.goto('/app/home');
  await expect(
    page.getByRole('heading', { level: 1, name: 'What just happened on what you care about' }),
  ).toBeVisible();
}

const rail = (page: Page) => page.getByTestId('nav-rail');
const failed = (page: Page) => page.getByRole('alert').filter({ hasText: 'This screen could not be loaded' });

test.describe('screens loaded on demand', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('show a loading state inside the frame while their code is on its way', async ({ signedIn: page }) => {
    await openHome(page);
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const asked = await interceptScripts(page, async (route) => {
      await held;
      await route.continue();
    });
    await rail(page).getByRole('link', { name: 'Community' }).click();
    const loading = page.getByRole('status').filter({ hasText: 'Loading…' });
    await expect(loading).toBeVisible();
    // The frame stays: only the content area waits.
    await expect(rail(page)).toBeVisible();
    expect(asked.length).toBeGreaterThan(0);

    release();
    await expect(page).toHaveURL(/\/app\/community$/);
    await expect(page.getByRole('heading', { level: 1 })).toBeVisible();
    await expect(loading).toHaveCount(0);
  });

  test('offer a retry when their code fails to arrive, which loads it once the connection is back', async ({
    signedIn: page,
  }) => {
    await openHome(page);
    let down = true;
    await interceptScripts(page, async (route) => {
      if (down) await route.abort('internetdisconnected');
      else await route.continue();
    });
    await rail(page).getByRole('link', { name: 'Community' }).click();
    await expect(failed(page)).toBeVisible();
    await expect(rail(page)).toBeVisible();

    down = false;
    await page.evaluate(() => ((window as unknown as { sameDocument: boolean }).sameDocument = true));
    await failed(page).getByRole('button', { name: 'Retry' }).click();
    await expect(page.getByRole('heading', { level: 1 })).toBeVisible();
    await expect(failed(page)).toHaveCount(0);
    // Loaded in place: the document, and whatever else it holds, stayed.
    expect(await page.evaluate(() => (window as unknown as { sameDocument?: boolean }).sameDocument)).toBe(true);
  });

  test('reload the document when the file is gone after a deploy, and the new build then shows the screen', async ({
    signedIn: page,
  }) => {
    await openHome(page);
    let deployed = false;
    await interceptScripts(page, async (route) => {
      if (deployed) await route.continue();
      else await route.fulfill({ status: 404, contentType: 'text/plain', body: 'not found' });
    });
    await rail(page).getByRole('link', { name: 'Community' }).click();
    await expect(failed(page)).toBeVisible();
    // The retry in place meets the same missing file.
    await failed(page).getByRole('button', { name: 'Retry' }).click();
    await expect(failed(page)).toBeVisible();

    deployed = true;
    const reloaded = page.waitForEvent('load');
    await failed(page).getByRole('button', { name: 'Retry' }).click();
    await reloaded;
    await expect(page).toHaveURL(/\/app\/community$/);
    await expect(page.getByRole('heading', { level: 1 })).toBeVisible();
    await expect(failed(page)).toHaveCount(0);
  });

  test('show the sign-in screen in the chosen language after its code arrived late', async ({ page, service }) => {
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    await page.addInitScript(() => localStorage.setItem('norvale_web_locale', 'ja'));
    await interceptScripts(page, async (route) => {
      // The start-up script and the language's table pass; the sign-in screen's code waits.
      if (/\/assets\/(index|ja)-[^/]+\.js$/.test(route.request().url())) await route.continue();
      else {
        await held;
        await route.continue();
      }
    });
    await page.goto(`${service.url}/login`);
    await expect(page.getByRole('status').filter({ hasText: '読み込み中…' })).toBeVisible();
    release();
    await expect(page.getByRole('button', { name: 'サインイン', exact: true })).toBeVisible();
  });

  test('start with the table of the chosen language alone, and never show a key before it', async ({
    page,
    service,
  }) => {
    await page.addInitScript(() => {
      localStorage.setItem('norvale_web_locale', 'ko');
      // Every key-like text the page shows, from its first paint on.
      const shown: string[] = [];
      Object.assign(window, { keysShown: shown });
      new MutationObserver(() => {
        const key = /\b(?:auth|common)\.[a-zA-Z]+\b/.exec(document.body?.innerText ?? '');
        if (key) shown.push(key[0]);
      }).observe(document, { subtree: true, childList: true, characterData: true });
    });
    const tables: string[] = [];
    page.on('request', (request) => {
      const language = /\/assets\/(en|zh-CN|ja|ko)-[^/]+\.js$/.exec(request.url())?.[1];
      if (language) tables.push(language);
    });
    await page.goto(`${service.url}/login`);
    await expect(page.getByRole('button', { name: '로그인', exact: true })).toBeVisible();
    expect(tables).toEqual(['ko']);
    expect(await page.evaluate(() => (window as unknown as { keysShown: string[] }).keysShown)).toEqual([]);
  });
});
