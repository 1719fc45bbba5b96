import type { Locator, Page } from '@playwright/test';
import { forwardRealtime, startControlledService, type ControlledService } from './alertsService';
import { expect, test as base } from './referenceService';

const badge = (count: number) => (count > 99 ? '99+' : String(count));

const test = base.extend<{ alerts: Page & { connected: () => boolean } }, { service: ControlledService }>({
  // The demo service, driven by the test: it raises notifications on demand and restarts.
  service: [
    // eslint-disable-next-line no-empty-pattern -- Playwright reads the fixture list from the pattern
    async ({}, use) => {
      const service = await startControlledService();
      try {
        await use(service);
      } finally {
        service.stop();
      }
    },
    { scope: 'worker', timeout: 90_000 },
  ],
  alerts: async ({ signedIn: page, service }, use) => {
    const realtime = await forwardRealtime(page, service.url);
    if (process.env.ALERTS_DEBUG) page.on('console', (m) => console.log('[page]', m.text()));
    if (process.env.ALERTS_DEBUG)
      page.on('requestfailed', (r) => console.log('[failed]', r.url(), r.failure()?.errorText));
    await use(Object.assign(page, { connected: realtime.connected }));
  },
});

async function connected(page: Page & { connected: () => boolean }) {
  await expect.poll(() => page.connected(), { message: 'the realtime channel to connect', timeout: 15_000 }).toBe(true);
}

// A fresh page, its chunks and a service restart take a while on a busy two-core machine.
test.describe.configure({ mode: 'serial', timeout: 90_000 });

test('a raised notification: a card, the badge, the centre under its monitor, and read on opening', async ({
  alerts: page,
  service,
  shot,
}) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/app/home');
  const rail = page.getByTestId('nav-rail');
  // The first screen of a fresh page can take a while on a busy machine.
  await expect(rail.getByTestId('unread-badge')).toHaveText(badge(await service.unreadCount()), { timeout: 20_000 });
  await connected(page);

  const [id] = await service.raise();
  const card = page.getByRole('status').and(page.locator(`[data-notification-id="${id}"]`));
  await expect(card).toBeVisible();
  await expect(page.getByRole('region', { name: 'Live notifications' })).toContainText('New alert');
  await expect(rail.getByTestId('unread-badge')).toHaveText(badge(await service.unreadCount()));
  await shot('alerts-card');

  await card.getByRole('button', { name: 'View' }).click();
  await expect(card).toHaveCount(0);
  await expect(page).toHaveURL(new RegExp(`/app/notifications\\?n=${id}$`));
  const row = page.locator(`[data-testid="notification-row"][data-notification-id="${id}"]`);
  await expect(row).toHaveAttribute('aria-current', 'true');
  const record = (await (
    await fetch(`${service.url}/api/notifications/${id}`, { headers: { authorization: `Bearer ${service.token}` } })
  ).json()) as {
    data: { monitorTitle: string };
  };
  // Listed under its monitor's group.
  await expect(page.getByTestId('monitor-group').filter({ has: row })).toContainText(record.data.monitorTitle);
  await expect(page.getByTestId('notification-detail')).toHaveAttribute('data-notification-id', id!);
  await expect
    .poll(async () => {
      const answer = await fetch(`${service.url}/api/notifications/${id}`, {
        headers: { authorization: `Bearer ${service.token}` },
      });
      return ((await answer.json()) as { data: { readAt: string | null } }).data.readAt !== null;
    })
    .toBe(true);
  await expect(row).toHaveAttribute('data-unread', 'false');
  // The read went to the service and the badge followed it.
  const left = await service.unreadCount();
  if (left > 0) await expect(rail.getByTestId('unread-badge')).toHaveText(badge(left));
  else await expect(rail.getByTestId('unread-badge')).toHaveCount(0);
  await shot('alerts-centre');
});

test('the open centre takes in a new alert as it arrives, without a reload, keeping the selection', async ({
  alerts: page,
  service,
}) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await service.raise();
  await page.goto('/app/notifications');
  await connected(page);
  const rows = page.getByTestId('notification-row');
  await rows.first().click();
  const detail = page.getByTestId('notification-detail');
  await expect(detail).toHaveAttribute('data-notification-id', /.+/);
  const selected = (await detail.getAttribute('data-notification-id'))!;
  const address = page.url();
  // A mark on this document: a reload would lose it.
  await page.evaluate(() => document.documentElement.setAttribute('data-e2e-same-document', 'yes'));

  const [id] = await service.raise();
  const row = page.locator(`[data-testid="notification-row"][data-notification-id="${id}"]`);
  await expect(row).toBeVisible();
  await expect(row).toHaveAttribute('data-unread', 'true');
  await expect(page.locator('html')).toHaveAttribute('data-e2e-same-document', 'yes');
  // What the user was reading stays open and selected.
  expect(page.url()).toBe(address);
  await expect(detail).toHaveAttribute('data-notification-id', selected);
  await expect(page.locator('[data-testid="notification-row"][aria-current="true"]')).toHaveCount(1);
});

test('the centre: filters, grouping, delete after confirmation and mark all read', async ({
  alerts: page,
  service,
}) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await service.raise();
  await page.goto('/app/notifications');
  const rows = page.getByTestId('notification-row');
  await expect(rows.first()).toBeVisible();

  await page.getByRole('tab', { name: 'Unread' }).click();
  await expect(rows.first()).toBeVisible();
  for (const flag of await rows.evaluateAll((list) => list.map((el) => el.getAttribute('data-unread'))))
    expect(flag).toBe('true');
  await page.getByRole('tab', { name: 'All' }).click();

  const types = page.getByRole('group', { name: 'Type filter' });
  await types.getByRole('button', { name: 'Updates' }).click();
  for (const text of await rows.allTextContents()) expect(text).toContain('Updates');
  await types.getByRole('button', { name: 'All types' }).click();

  await expect(page.getByTestId('monitor-group').first()).toBeVisible();
  // The group toggle looks like the control it is: a bordered button with its icon.
  const toggle = page.getByRole('button', { name: 'Grouped by topic' });
  expect(
    await toggle.evaluate((button) => {
      const style = getComputedStyle(button);
      return {
        border: parseFloat(style.borderTopWidth) >= 1 && !/rgba\(.*, 0\)$/.test(style.borderTopColor),
        icon: button.querySelector('svg') !== null,
      };
    }),
  ).toEqual({ border: true, icon: true });
  await page.getByRole('button', { name: 'Grouped by topic' }).click();
  await expect(page.getByTestId('monitor-group')).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Flat list' })).toBeVisible();

  // Feedback from the detail names the notification and its alert, nothing else.
  await rows.first().click();
  const detail = page.getByTestId('notification-detail');
  const doomed = (await detail.getAttribute('data-notification-id'))!;
  // The triggering item shows only what the heading and body above it do not.
  const trigger = detail.getByTestId('evidence-row');
  await expect(trigger).toBeVisible();
  const heading = (await detail.getByRole('heading', { level: 2 }).textContent())!.trim();
  await expect(trigger).not.toContainText(heading);
  await expect(trigger).toContainText('Read article');
  const posted: Array<Record<string, unknown>> = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().endsWith('/api/feedback/monitor-quality'))
      posted.push(request.postDataJSON());
  });
  await detail.getByRole('button', { name: 'Feedback' }).click();
  const feedback = page.getByRole('dialog', { name: 'Report monitor issue' });
  await feedback.getByRole('button', { name: 'Too many alerts' }).click();
  await feedback.getByRole('button', { name: 'Submit feedback' }).click();
  await expect(page.getByText('Got it. We’ll use this to improve matching and sources. Thank you.')).toBeVisible();
  expect(posted).toHaveLength(1);
  expect(posted[0]).toMatchObject({
    subjectType: 'notification',
    sourceSurface: 'notification_detail',
    notificationId: doomed,
  });
  expect(Object.keys(posted[0]!)).not.toContain('feedItemId');

  // Delete the selected notification: the next one is selected.
  await detail.getByRole('button', { name: 'Delete notification' }).click();
  const dialog = page.getByRole('alertdialog');
  await expect(dialog).toContainText('Delete this notification? This cannot be undone.');
  await dialog.getByRole('button', { name: 'Delete' }).click();
  await expect(page.locator(`[data-testid="notification-row"][data-notification-id="${doomed}"]`)).toHaveCount(0);
  await expect(detail).not.toHaveAttribute('data-notification-id', doomed);
  const gone = await fetch(`${service.url}/api/notifications/${doomed}`, {
    headers: { authorization: `Bearer ${service.token}` },
  });
  expect(((await gone.json()) as { code: number }).code).toBe(404);

  await page.getByRole('button', { name: 'Mark all read' }).click();
  await expect(page.getByTestId('centre-unread')).toHaveText(/^0 unread/);
  await expect(page.getByTestId('nav-rail').getByTestId('unread-badge')).toHaveCount(0);
  expect(await service.unreadCount()).toBe(0);
});

test('the compact layout opens the detail as a page of its own', async ({ alerts: page, service, shot }) => {
  await page.setViewportSize({ width: 390, height: 820 });
  const [id] = await service.raise();
  await page.goto('/app/notifications');
  const row = page.locator(`[data-testid="notification-row"][data-notification-id="${id}"]`);
  await row.click();
  await expect(page).toHaveURL(new RegExp(`/app/notifications/${id}$`));
  await expect(page.getByRole('heading', { name: 'Notification detail' })).toBeVisible();
  await expect(page.getByTestId('notification-detail')).toHaveAttribute('data-notification-id', id!);
  await page.getByRole('button', { name: 'More actions' }).click();
  const sheet = page.getByRole('dialog', { name: 'More' });
  await expect(sheet.getByRole('button', { name: 'Delete notification' })).toBeVisible();
  await shot('alerts-compact-detail', { fullPage: false });
  // Share closes the sheet first; its preview outlives the sheet.
  await sheet.getByRole('button', { name: 'Share' }).click();
  await expect(sheet).toHaveCount(0);
  const preview = page.getByRole('dialog', { name: 'Share preview' });
  await expect(preview).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(preview).toBeHidden();
  await page.getByRole('button', { name: 'More actions' }).click();
  await sheet.getByRole('button', { name: 'Cancel' }).click();
  await expect(sheet).toHaveCount(0);
  await page.getByRole('link', { name: 'Back to notifications' }).click();
  await expect(page).toHaveURL(/\/app\/notifications$/);
  await expect(row).toHaveAttribute('data-unread', 'false');
});

test('a service restarted while the user works: the channel comes back and the count converges', async ({
  alerts: page,
  service,
}) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/app/home');
  await connected(page);
  await service.restart();
  await connected(page);
  const ids = await service.raise();
  for (const id of ids) await expect(page.locator(`[role=status][data-notification-id="${id}"]`)).toHaveCount(1);
  await expect(page.getByTestId('nav-rail').getByTestId('unread-badge')).toHaveText(badge(await service.unreadCount()));
  await expect(page.getByRole('alert')).toHaveCount(0);
});

/** The controls that the live cards' stack lies over: their accessible names, for the failure message. */
async function coveredControls(page: Page, stack: Locator): Promise<string[]> {
  const box = await stack.boundingBox();
  if (!box) throw new Error('the live cards are not on screen');
  return page.evaluate((area) => {
    const stackElement = document.querySelector('[data-testid="live-alert-stack"]');
    const controls = document.querySelectorAll<HTMLElement>(
      'a[href], button, input, select, textarea, [role="tab"], [role="switch"], [role="timer"], time',
    );
    const covered: string[] = [];
    for (const control of Array.from(controls)) {
      if (stackElement?.contains(control)) continue;
      // Rows of a list scroll out from under the cards; a screen's heading, clock, counts, filters and navigation do not.
      if (control.closest('li, [role="listitem"], article, [role="article"], [data-notification-id]')) continue;
      const rect = control.getBoundingClientRect();
      if (rect.width === 0 || rect.height === 0) continue;
      const overlaps =
        rect.left < area.x + area.width &&
        rect.right > area.x &&
        rect.top < area.y + area.height &&
        rect.bottom > area.y;
      if (!overlaps) continue;
      // Only what shows at that spot counts: a row scrolled out of its list is not covered.
      const x = Math.min(Math.max(rect.left + rect.width / 2, area.x), area.x + area.width - 1);
      const y = Math.min(Math.max(rect.top + rect.height / 2, area.y), area.y + area.height - 1);
      const under = document.elementsFromPoint(x, y).filter((el) => !stackElement?.contains(el));
      if (!under[0] || !(control === under[0] || control.contains(under[0]))) continue;
      covered.push(
        `${control.tagName.toLowerCase()} "${(control.getAttribute('aria-label') ?? control.textContent ?? '').trim().slice(0, 40)}"`,
      );
    }
    return covered;
  }, box);
}

for (const { name, width, height, path } of [
  { name: 'home, wide', width: 1280, height: 800, path: '/app/home' },
  { name: 'home, phone', width: 390, height: 820, path: '/app/home' },
  { name: 'centre, wide', width: 1280, height: 800, path: '/app/notifications' },
  { name: 'centre, phone', width: 390, height: 820, path: '/app/notifications' },
]) {
  test(`live cards cover no control: ${name}`, async ({ alerts: page, service, shot }) => {
    await page.setViewportSize({ width, height });
    await page.goto(path);
    await expect(page.getByRole('main')).toBeVisible();
    await connected(page);
    const [id] = await service.raise();
    const stack = page.getByTestId('live-alert-stack');
    await expect(stack.locator(`[data-notification-id="${id}"]`)).toBeVisible();
    await shot(`live-cards-${width}-${path.split('/').pop()}`, { fullPage: false });
    expect(await coveredControls(page, stack)).toEqual([]);
  });
}
