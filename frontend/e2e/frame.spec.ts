import { createAccount, expect, seedSession, test } from './accountLive';

test.describe('the frame', () => {
  test('on a wide viewport: the rail, G sequences, the palette and the collapse that persists', async ({
    page,
    live,
    shot,
    checkA11y,
  }) => {
    await seedSession(page, await createAccount(live, 'frame-wide'));
    // Every address the router moves to, including those a missing screen redirects away from.
    await page.addInitScript(() => {
      const visited: string[] = [];
      (window as unknown as { visited: string[] }).visited = visited;
      for (const name of ['pushState', 'replaceState'] as const) {
        const original = history[name].bind(history);
        history[name] = (data: unknown, unused: string, url?: string | URL | null) => {
          if (url) visited.push(new URL(String(url), location.href).pathname);
          original(data, unused, url);
        };
      }
    });
    const visited = () => page.evaluate(() => (window as unknown as { visited: string[] }).visited.slice());

    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto('/app/community');
    const rail = page.getByTestId('nav-rail');
    await expect(rail).toBeVisible();
    await expect(page.getByTestId('tab-bar')).toHaveCount(0);
    await expect(rail.getByRole('link', { name: 'Community' })).toHaveAttribute('aria-current', 'page');
    await expect(page.getByRole('heading', { level: 1, name: 'Community' })).toBeVisible();
    await checkA11y();
    await shot('frame-wide');

    await page.keyboard.press('g');
    await page.keyboard.press('m');
    await expect.poll(visited).toContain('/app/monitors');

    await page.goto('/app/community');
    await expect(rail).toBeVisible();
    await page.keyboard.press('Control+k');
    const search = page.getByRole('combobox', { name: 'Command palette' });
    await expect(search).toBeFocused();
    // The frame's commands, less the palette's own; other screens may add theirs.
    for (const label of [
      'Home',
      'Topics',
      'Alerts',
      'Community',
      'Settings',
      'Watchdesk',
      'Collapse',
      'Toggle inspector',
    ]) {
      await expect(page.getByRole('option', { name: label })).toHaveCount(1);
    }
    await expect(page.getByRole('option', { name: /Command palette/ })).toHaveCount(0);
    await checkA11y();
    await shot('frame-palette');
    // Typing g into the search field is text, not a sequence.
    await page.keyboard.type('gm');
    await expect(page.getByText('No matching commands')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(search).toBeHidden();
    await expect(page).toHaveURL(/\/app\/community$/);

    await page.keyboard.press('Control+k');
    await page.keyboard.type('settings');
    await page.keyboard.press('Enter');
    await expect.poll(visited).toContain('/app/me');

    await page.goto('/app/community');
    await expect(rail).toBeVisible();
    await page.keyboard.press('Control+b');
    await expect(rail).toHaveAttribute('data-collapsed', 'true');
    await page.reload();
    await expect(rail).toHaveAttribute('data-collapsed', 'true');
    await expect(rail.getByRole('link', { name: 'Community' })).toBeVisible();
    await page.getByRole('button', { name: 'Expand navigation' }).click();
    await expect(rail).toHaveAttribute('data-collapsed', 'false');
  });

  test('on a narrow viewport: the header and the tab bar', async ({ page, live, shot, checkA11y }) => {
    await seedSession(page, await createAccount(live, 'frame-narrow'));
    await page.setViewportSize({ width: 390, height: 844 });
    await page.goto('/app/community');
    const tabs = page.getByTestId('tab-bar');
    await expect(tabs).toBeVisible();
    await expect(page.getByTestId('nav-rail')).toHaveCount(0);
    await expect(tabs.getByRole('link')).toHaveText(['Home', 'Topics', 'Alerts', 'Settings']);
    await expect(page.getByRole('button', { name: 'Log out' })).toBeVisible();
    await expect(page.getByRole('heading', { level: 1, name: 'Community' })).toBeVisible();
    await checkA11y();
    await shot('frame-compact');

    // No palette on narrow viewports.
    await page.keyboard.press('Control+k');
    await expect(page.getByRole('combobox', { name: 'Command palette' })).toHaveCount(0);

    await tabs.getByRole('link', { name: 'Home' }).click();
    await expect(page).toHaveURL(/\/app\/home$/);
    await expect(tabs.getByRole('link', { name: 'Home' })).toHaveAttribute('aria-current', 'page');
  });
});
