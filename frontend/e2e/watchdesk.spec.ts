import { call, expect, test } from './referenceService';

interface MonitorRow {
  id: string;
  title: string;
  isOfficial?: boolean;
}

test.describe('watchdesk', () => {
  // Two axe passes and a delete in one test: room for a busy two-core machine.
  test.setTimeout(60_000);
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
    for (const m of subscribed)
      await expect(catalogue.locator(`[data-official-id="${m.id}"]`).getByRole('link', { name: 'Open' })).toBeVisible();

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

  test('unsubscribes from an official monitor only once confirmed, and the catalogue offers it again', async ({
    signedIn: page,
    service,
  }) => {
    const monitors = await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160');
    const subscribed = monitors.filter((m) => m.isOfficial).at(-1)!;
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.goto('/app/monitors/manage');
    const row = page.locator(`[data-monitor-id="${subscribed.id}"]`);
    let unsubscribes = 0;
    page.on('request', (request) => {
      if (request.method() === 'DELETE' && request.url().endsWith('/subscription')) unsubscribes += 1;
    });
    const dialog = page.getByRole('alertdialog', { name: 'Unsubscribe' });
    await row.getByRole('button', { name: 'Unsubscribe' }).click();
    await expect(dialog).toContainText(`Unsubscribe from official monitor "${subscribed.title}"?`);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await expect(dialog).toHaveCount(0);
    expect(unsubscribes).toBe(0);
    await expect(row).toBeVisible();

    await row.getByRole('button', { name: 'Unsubscribe' }).click();
    await dialog.getByRole('button', { name: 'Unsubscribe' }).click();
    await expect(row).toHaveCount(0);
    expect(unsubscribes).toBe(1);
    const entry = page.getByRole('region', { name: /Hot topics/ }).locator(`[data-official-id="${subscribed.id}"]`);
    await expect(entry.getByRole('button', { name: 'Subscribe' })).toBeVisible();
    const after = await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160');
    expect(after.map((m) => m.id)).not.toContain(subscribed.id);
  });
});
