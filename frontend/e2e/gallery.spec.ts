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
    await page.waitForLoadState('networkidle');

    await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');
    for (const texture of ['paper', 'wood-nav', 'leather', 'leather-dark', 'linen-spine', 'walnut-shelf']) {
      expect(images.get(`/textures/${texture}.webp`), texture).toBe(200);
    }
    expect(images.get('/mark.svg')).toBe(200);
    expect(images.get('/mark-on-wood.svg')).toBe(200);

    // The tokens reach the utilities: the page colour is the light `bg` token.
    const bodyColour = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(bodyColour).toBe('rgb(243, 234, 216)');

    await checkA11y();
    await shot('gallery');
    expect(problems).toEqual([]);
  });
});
