// What a new user meets on the built screens: shortcuts that keep working from
// screen to screen, answers that arrive late, loading and failure, small and
// mid-sized windows, and what a screen reader reads.
import type { Page } from '@playwright/test';
import { expect, test, type DemoService } from './referenceService';

const idOf = (service: DemoService, title: string) => {
  const found = service.monitors.find((m) => m.title === title);
  if (!found) throw new Error(`demo monitor missing: ${title}`);
  return found.id;
};

const rail = (page: Page) => page.getByTestId('nav-rail');

test.describe('the frame on a wide window', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('commands and key sequences survive moving between screens', async ({ signedIn: page, service }) => {
    const id = idOf(service, 'AI chip export controls');
    await page.goto(`/app/monitors/${id}/developments`);
    const topics = page.getByRole('complementary', { name: 'Topics' });
    await expect(topics.getByRole('button', { name: /AI chip export controls/ })).toHaveAttribute('aria-current', 'true');

    // The next monitor, then the palette: the frame's commands still lead it.
    await page.keyboard.press('Control+ArrowDown');
    await expect(page).not.toHaveURL(new RegExp(`/app/monitors/${id}/`));
    await expect(topics.getByRole('button', { name: /AI chip export controls/ })).not.toHaveAttribute('aria-current', 'true');
    await page.keyboard.press('Control+k');
    const options = page.getByRole('option');
    await expect(options.first()).toHaveText(/^Home/);
    await expect(page.getByRole('option', { name: /Home/ })).toHaveCount(1);
    await page.keyboard.press('Enter');
    await expect(page).toHaveURL(/\/app\/home$/);

    // A G sequence begun on one screen ends on the next.
    await page.keyboard.press('g');
    await rail(page).getByRole('link', { name: 'Community' }).click();
    await expect(page).toHaveURL(/\/app\/community$/);
    await page.keyboard.press('m');
    await expect(page).toHaveURL(/\/app\/monitors/);

    // Two sequences back to back.
    await page.keyboard.press('g');
    await page.keyboard.press('h');
    await page.keyboard.press('g');
    await page.keyboard.press('m');
    await expect(page).toHaveURL(/\/app\/monitors/);
    await page.keyboard.press('g');
    await page.keyboard.press('h');
    await expect(page).toHaveURL(/\/app\/home$/);
  });
});
