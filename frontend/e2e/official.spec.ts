import { callService, createAccount, expect, test, type Account } from './accountLive';
import { forwardToService } from './referenceService';
import type { Page } from '@playwright/test';

// The demo data's official catalogue is what a new account is offered.
test.use({ liveSeed: 'demo' });

async function signIn(page: Page, account: Account): Promise<void> {
  await page.goto('/login');
  await page.getByLabel('Email').fill(account.email);
  await page.getByLabel('Password').fill(account.password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
}

const frameNav = (page: Page) => page.getByRole('navigation', { name: 'Primary navigation' });

interface CatalogueEntry {
  id: string;
  title: string;
  subscribed: boolean;
}

test.describe('official-monitor onboarding', () => {
  test('a new user lands on the picker, subscribes to one topic and arrives in the frame', async ({
    page,
    live,
    shot,
    checkA11y,
  }) => {
    const account = await createAccount(live, 'picker');
    const catalogue = await callService<CatalogueEntry[]>(live, '/monitors/official', undefined, account.token);
    expect(catalogue.length).toBeGreaterThan(8);

    await signIn(page, account);
    await expect(page).toHaveURL(/\/app\/official-onboarding$/);
    await expect(page.getByRole('heading', { name: 'Listen to these first' })).toBeVisible();
    const first = page.getByRole('button', { name: catalogue[0]!.title, exact: true });
    const second = page.getByRole('button', { name: catalogue[1]!.title, exact: true });
    await expect(first).toHaveAttribute('aria-pressed', 'true');
    await expect(second).toHaveAttribute('aria-pressed', 'true');
    await expect(page.getByText('Selected 2')).toBeVisible();
    await expect(frameNav(page)).toHaveCount(0);

    await checkA11y();
    await shot('official-onboarding', { fullPage: false });

    // The next set shows the rest of the catalogue; the earlier choices stay.
    await page.getByRole('button', { name: 'Show another set' }).click();
    await expect(page.getByRole('button', { name: catalogue[8]!.title, exact: true })).toBeVisible();
    await expect(page.getByText('Selected 2')).toBeVisible();
    await page.getByRole('button', { name: 'Show another set' }).click();

    await second.click();
    await expect(second).toHaveAttribute('aria-pressed', 'false');
    await expect(page.getByText('Selected 1')).toBeVisible();
    await page.getByRole('button', { name: 'Continue to Home' }).click();

    await expect(page).toHaveURL(/\/app\/home$/);
    await expect(frameNav(page)).toBeVisible();
    const after = await callService<CatalogueEntry[]>(live, '/monitors/official', undefined, account.token);
    expect(after.filter((entry) => entry.subscribed).map((entry) => entry.id)).toEqual([catalogue[0]!.id]);
    const mine = await callService<Array<{ id: string; isOfficial?: boolean }>>(
      live,
      '/monitors',
      undefined,
      account.token,
    );
    expect(mine.map((monitor) => [monitor.id, monitor.isOfficial])).toEqual([[catalogue[0]!.id, true]]);
  });

  test('a user who skips arrives in the frame and is not asked again', async ({ page, live, browser }) => {
    const account = await createAccount(live, 'skipper');
    await signIn(page, account);
    await expect(page.getByRole('heading', { name: 'Listen to these first' })).toBeVisible();
    await page.getByRole('button', { name: 'Skip' }).click();

    await expect(page).toHaveURL(/\/app\/monitors$/);
    await expect(frameNav(page)).toBeVisible();
    const userId = String(account.user.id ?? account.user._id);
    expect(await page.evaluate((id) => localStorage.getItem(`norvale_official_onboarding_skipped:${id}`), userId)).toBe(
      '1',
    );
    const me = await callService<{ officialOnboardingSkipped?: boolean }>(live, '/users/me', undefined, account.token);
    expect(me.officialOnboardingSkipped).toBe(true);
    const catalogue = await callService<CatalogueEntry[]>(live, '/monitors/official', undefined, account.token);
    expect(catalogue.some((entry) => entry.subscribed)).toBe(false);

    // A fresh start of the app in this browser enters the frame directly.
    await page.goto('/app/home');
    await expect(frameNav(page)).toBeVisible();
    await expect(page).toHaveURL(/\/app\/home$/);

    // So does a sign-in elsewhere, where only the service remembers the skip.
    const elsewhere = await browser.newContext();
    const other = await elsewhere.newPage();
    await forwardToService(other, live.url);
    await signIn(other, account);
    await expect(frameNav(other)).toBeVisible();
    await expect(other).toHaveURL(/\/app\/monitors$/);
    expect(
      await other.evaluate((id) => localStorage.getItem(`norvale_official_onboarding_skipped:${id}`), userId),
    ).toBe('1');
    await elsewhere.close();
  });
});
