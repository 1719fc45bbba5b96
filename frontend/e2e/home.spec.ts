import { call, expect, test } from './referenceService';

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
    const summary = await call<{ gateStats: { total: number; drop: number } }>(
      service,
      'GET',
      '/monitors/metrics-summary?recentHours=24',
    );
    const feed = await call<{ items: Array<{ id: string; monitorId: string }>; todayCount: number }>(
      service,
      'GET',
      '/users/me/home-feed?recentHours=24',
    );
    expect(feed.items.length, 'the demo data has developments of the last day').toBeGreaterThan(0);

    await page.goto('/app/home');
    await expect(
      page.getByRole('heading', { level: 1, name: 'What just happened on what you care about' }),
    ).toBeVisible();
    await expect(page.getByTestId('live-clock')).toContainText('LIVE');
    await expect(page.getByTestId('live-clock').locator('time')).toHaveText(/^\d{2}:\d{2} UTC[+-]\d+(\.\d+)?$/);

    // The board's counters agree with the service's answers for the same day.
    const board = page.getByRole('region', { name: "Today's board" });
    const counter = (label: string) =>
      board.locator('div', { has: page.getByText(label, { exact: true }) }).locator('dd');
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
    // The rows are the last 24 hours: by the viewer's calendar they fall under today's heading, yesterday's or
    // both (all of them under yesterday's just after the viewer's midnight).
    const days = developments.getByRole('region');
    const recentDays = developments.getByRole('region', { name: /^(Today|Yesterday)$/ });
    await expect(recentDays.first()).toBeVisible();
    expect(await recentDays.count()).toBe(await days.count());

    // The side column: the hottest monitors and the first four of the watch matrix.
    const matrix = page.getByRole('region', { name: 'Watch matrix' });
    await expect(matrix.getByRole('link')).toHaveCount(Math.min(4, visible.length));
    const heat = page.getByRole('region', { name: 'Heat' });
    await expect(heat.getByRole('link').first()).toContainText(/\d+\.\d$/);

    // The ticker's faded rows (42 % opacity, hidden from assistive technology)
    // preview entries that each become the readable current row in turn.
    await checkA11y(page, {
      include: '[data-area="home"]',
      exclude: ['[data-testid="gate-ticker"] li[aria-hidden="true"]'],
    });
    await shot('home');

    await rows.first().getByRole('link').click();
    await expect(page).toHaveURL(new RegExp(`/app/monitors\\?monitor=${feed.items[0]!.monitorId}$`));
  });

  test('on a narrow window keeps the clock beside the heading and leaves the side column out', async ({
    signedIn: page,
    shot,
  }) => {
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
    // A request the timers made would be under way before this page round trip ends.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    expect(tapeCalls).toBe(2);
  });
});
