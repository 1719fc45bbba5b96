import { test, expect } from './fixtures';

test.describe('component gallery', () => {
  test('draws the theme with every texture and passes the accessibility check', async ({
    page,
    galleryURL,
    shot,
    checkA11y,
  }) => {
    const problems: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(message.text());
    });
    page.on('pageerror', (error) => problems.push(error.message));
    const images = new Map<string, number>();
    page.on('response', (response) => {
      const path = new URL(response.url()).pathname;
      if (/\.(webp|svg|png)$/.test(path)) images.set(path, response.status());
    });

    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto(galleryURL);

    await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');
    // Each picture is asked for as the page draws it; wait for the answers, not for a quiet network.
    for (const path of [
      ...['paper', 'wood-nav', 'leather', 'leather-dark', 'linen-spine', 'walnut-shelf'].map(
        (t) => `/textures/${t}.webp`,
      ),
      '/mark.svg',
      '/mark-on-wood.svg',
    ]) {
      await expect.poll(() => images.get(path), path).toBe(200);
    }

    // The tokens reach the utilities: the page colour is the light `bg` token.
    const bodyColour = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(bodyColour).toBe('rgb(243, 234, 216)');

    // Avatars load their pictures lazily: bring them into view before the picture is taken.
    await page.getByRole('img', { name: 'Broken picture' }).scrollIntoViewIfNeeded();
    await expect(page.getByRole('img', { name: 'Norvale', exact: true }).locator('img')).toHaveJSProperty(
      'complete',
      true,
    );
    await expect(page.getByRole('img', { name: 'Broken picture' })).toHaveText('B');

    await checkA11y();
    await shot('gallery');
    expect(problems).toEqual([]);
  });
});

test.describe('kit overlays in the browser', () => {
  test.beforeEach(async ({ page, galleryURL }) => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(galleryURL);
  });

  test('a selection list at the bottom of the window opens upwards, fixed to the window', async ({
    page,
    checkA11y,
    shot,
  }) => {
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    const button = page.getByRole('combobox', { name: 'Bottom list' });
    await button.click();
    const list = page.getByRole('listbox');
    await expect(list).toHaveAttribute('data-placement', 'above');
    const [buttonBox, listBox] = [await button.boundingBox(), await list.boundingBox()];
    expect(listBox!.y + listBox!.height).toBeLessThanOrEqual(buttonBox!.y);
    expect(listBox!.height).toBeLessThanOrEqual(240);
    expect(await list.evaluate((el) => getComputedStyle(el).position)).toBe('fixed');
    await checkA11y();
    await shot('select-open-upwards', { fullPage: false });

    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await expect(button).toHaveText('Last 24 hours');
    await expect(page.getByRole('listbox')).toHaveCount(0);
  });

  test('a selection list inside a transformed, clipped box still opens just under its button', async ({ page }) => {
    const button = page.getByRole('combobox', { name: 'Inside a blurred, clipped box' });
    await button.scrollIntoViewIfNeeded();
    await button.click();
    const list = page.getByRole('listbox');
    await expect(list).toHaveAttribute('data-placement', 'below');
    const [buttonBox, listBox] = [(await button.boundingBox())!, (await list.boundingBox())!];
    expect(Math.abs(listBox.y - (buttonBox.y + buttonBox.height + 4))).toBeLessThan(1);
    expect(Math.abs(listBox.x - buttonBox.x)).toBeLessThan(1);
    // Not cut off by the box's overflow: the last option can be clicked.
    await list.getByRole('option', { name: 'All time' }).click();
    await expect(button).toHaveText('All time');
  });

  test('the drawer is modal, locks the page scroll and closes on Escape', async ({ page, checkA11y, shot }) => {
    await page.getByRole('button', { name: 'Open drawer' }).click();
    const drawer = page.getByRole('dialog', { name: 'Evidence' });
    await expect(drawer).toBeVisible();
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('hidden');
    expect((await drawer.boundingBox())!.width).toBeLessThanOrEqual(36 * 16);
    await checkA11y();
    await shot('drawer', { fullPage: false });
    await page.keyboard.press('Escape');
    await expect(drawer).toHaveCount(0);
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('');
    await expect(page.getByRole('button', { name: 'Open drawer' })).toBeFocused();
  });

  test('the confirmation dialog answers and the notice shows at the top centre', async ({ page, checkA11y, shot }) => {
    await page.getByRole('button', { name: 'Ask (danger)' }).click();
    const dialog = page.getByRole('alertdialog', { name: 'Log out?' });
    await expect(dialog).toBeVisible();
    await expect(page.getByRole('button', { name: 'Cancel' })).toBeFocused();
    await checkA11y();
    await shot('confirm-danger', { fullPage: false });
    await page.getByRole('button', { name: 'Log out' }).click();
    await expect(page.getByTestId('confirm-answer')).toHaveText('answer: true');

    // The notice's lifetime runs on a clock of the test's own, not on a busy machine's.
    await page.clock.install();
    await page.getByRole('button', { name: 'error', exact: true }).click();
    const alert = page.getByRole('alert');
    await expect(alert).toContainText('Could not reach the service');
    const box = (await alert.boundingBox())!;
    expect(Math.abs(box.x + box.width / 2 - 640)).toBeLessThan(2);
    expect(box.y).toBeGreaterThanOrEqual(16);
    await shot('notice-error', { fullPage: false });
    await checkA11y();
    // The gallery shows this one for 6 s.
    await page.clock.runFor(6_100);
    await expect(alert).toHaveCount(0);
  });

  test('the gallery on a narrow window', async ({ page, checkA11y, shot }) => {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.getByRole('button', { name: 'Open drawer' }).click();
    const drawer = page.getByRole('dialog', { name: 'Evidence' });
    expect((await drawer.boundingBox())!.width).toBe(390);
    await checkA11y();
    await shot('drawer-narrow', { fullPage: false });
  });
});
