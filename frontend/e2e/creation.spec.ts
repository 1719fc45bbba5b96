import type { Locator, Page } from '@playwright/test';
import { call, CREATE_FAIL_MARKER, expect, test } from './referenceService';

// Steps long enough that the page's status polls, 10 s apart, meet each stage
// of a creation.
test.use({ createStepMs: 3_500, viewport: { width: 1280, height: 900 } });

interface MonitorRow {
  id: string;
  title: string;
  createStatus: string;
}

const mark = (dialog: Locator, stage: string) => dialog.locator(`[data-stage="${stage}"]`);

async function openWatchdesk(page: Page) {
  await page.goto('/app/monitors/manage');
  await expect(page.getByRole('heading', { level: 1, name: 'Watchdesk' })).toBeVisible();
}

async function create(page: Page, topic: string) {
  const input = page.getByRole('textbox', { name: 'Topic to monitor…' });
  await input.fill(topic);
  await page.getByRole('button', { name: 'Create' }).click();
}

test.describe('creating a monitor', () => {
  test.setTimeout(120_000);

  test('follows "Solid-state battery supply chain" through its stages to its overview', async ({
    signedIn: page,
    shot,
    checkA11y,
  }) => {
    await openWatchdesk(page);
    await create(page, 'Solid-state battery supply chain');
    const dialog = page.getByRole('dialog', { name: 'Solid-state battery supply chain' });
    await expect(dialog).toBeVisible();
    await expect(dialog.getByText('Creating monitor')).toBeVisible();
    await expect(mark(dialog, 'plan')).toHaveAttribute('data-mark', 'current');
    // Every stage drawing the dialog shows is recorded, so that a busy machine
    // whose polls land late cannot hide one from the test.
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { __stages: string[] }).__stages = seen;
      const record = () => {
        const marks = Array.from(document.querySelectorAll('[data-stage]'))
          .map((node) => `${node.getAttribute('data-stage')}:${node.getAttribute('data-mark')}`)
          .join(' ');
        if (marks !== '' && seen.at(-1) !== marks) seen.push(marks);
      };
      record();
      new MutationObserver(record).observe(document.body, {
        subtree: true,
        childList: true,
        attributes: true,
        attributeFilter: ['data-mark'],
      });
    });
    await expect(dialog.getByRole('button', { name: 'Close' })).toHaveCount(0);
    await page.keyboard.press('Escape');
    await expect(dialog).toBeVisible();
    await checkA11y(page, { include: '[role="dialog"]' });

    await expect(mark(dialog, 'plan')).toHaveAttribute('data-mark', 'completed', { timeout: 30_000 });
    await shot('creation-progress');
    await expect(page).toHaveURL(/\/app\/monitors\?monitor=[0-9a-f]+$/, { timeout: 60_000 });
    const stages = await page.evaluate(() => (window as unknown as { __stages: string[] }).__stages);
    expect(stages[0]).toBe('plan:current bind:pending baseline:pending');
    expect(stages.slice(1).every((marks) => marks.startsWith('plan:completed'))).toBe(true);
    expect(stages.slice(1).some((marks) => /(bind|baseline):current/.test(marks))).toBe(true);
    await expect(page.getByRole('dialog')).toHaveCount(0);
    await expect(page.getByRole('heading', { level: 1, name: 'Solid-state battery supply chain' })).toBeVisible();
    await expect(page.getByTestId('weekly-brief')).toBeVisible({ timeout: 15_000 });
  });

  test('notices "ready" as the pipeline ends, with no more status requests than polling every 10 s', async ({
    signedIn: page,
    service,
  }) => {
    const topic = 'Lithium brine permits in Chile';
    const polls: number[] = [];
    page.on('request', (request) => {
      if (/\/api\/monitors\/[0-9a-f]+\/create-status$/.test(new URL(request.url()).pathname)) polls.push(Date.now());
    });
    await openWatchdesk(page);
    await create(page, topic);
    await expect(page.getByRole('dialog', { name: topic })).toBeVisible();

    // The test watches the service closely on its own, to learn when the
    // pipeline ended; its own requests are not the page's.
    const ended = (async () => {
      for (const giveUp = Date.now() + 60_000; Date.now() < giveUp;) {
        const mine = (await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160')).find(
          (m) => m.title === topic,
        );
        if (mine) {
          const status = await call<{ createStatus: string }>(service, 'GET', `/monitors/${mine.id}/create-status`);
          if (status.createStatus === 'ready') return Date.now();
        }
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      throw new Error(`"${topic}" was not ready within 60 s`);
    })();
    await page.waitForURL(/\/app\/monitors\?monitor=[0-9a-f]+$/, { timeout: 60_000 });
    const landed = Date.now();
    const readyAt = await ended;
    expect(landed - readyAt, 'the overview opens within moments of the end, not at the next poll').toBeLessThan(4_000);
    // Polling alone asks once at once and every 10 s until an answer after the end.
    expect(polls.length).toBeLessThanOrEqual(Math.ceil((readyAt - polls[0]!) / 10_000) + 1);
    await expect(page.getByRole('heading', { level: 1, name: topic })).toBeVisible();
  });

  test('"View later" opens the overview while the monitor is built, and the overview follows it to ready', async ({
    signedIn: page,
    service,
  }) => {
    await openWatchdesk(page);
    await create(page, 'Tidal energy permits in Scotland');
    const dialog = page.getByRole('dialog', { name: 'Tidal energy permits in Scotland' });
    await expect(mark(dialog, 'plan')).toHaveAttribute('data-mark', 'current');
    // Still planning: the offer comes 8 s after the id arrived, before the next poll.
    await expect(dialog.getByRole('button', { name: 'View later' })).toHaveCount(0);
    await dialog.getByRole('button', { name: 'View later' }).click({ timeout: 15_000 });
    await expect(page).toHaveURL(/\/app\/monitors\?monitor=[0-9a-f]+$/);
    await expect(page.getByRole('heading', { level: 1, name: 'Tidal energy permits in Scotland' })).toBeVisible();
    const built = (await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160')).find(
      (m) => m.title === 'Tidal energy permits in Scotland',
    );
    expect(built?.createStatus).toBe('processing');
    await expect(page).toHaveURL(new RegExp(`/app/monitors\\?monitor=${built!.id}$`));
    // The overview keeps polling on its own until the monitor is ready.
    await expect(page.getByTestId('weekly-brief')).toBeVisible({ timeout: 60_000 });
  });

  test('refuses a meaningless or an overlong topic in the dialog, and creates nothing', async ({
    signedIn: page,
    service,
  }) => {
    const before = await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160');
    await openWatchdesk(page);
    const input = page.getByRole('textbox', { name: 'Topic to monitor…' });

    await input.fill('   ');
    await page.getByRole('button', { name: 'Create' }).click();
    await expect(page.getByRole('alert')).toHaveText('Please enter a monitor topic');
    await expect(input).toHaveValue('   ');

    for (const [topic, message] of [
      ['!!! ???', 'Please enter a meaningful monitor topic, such as an industry, company, policy, or event'],
      ['news', 'Please enter a meaningful monitor topic, such as an industry, company, policy, or event'],
    ] as const) {
      await create(page, topic);
      const dialog = page.getByRole('dialog');
      await expect(dialog.getByText('Failed to create monitor').first()).toBeVisible();
      await expect(dialog.getByRole('alert')).toHaveText(message);
      await dialog.getByRole('button', { name: 'Close' }).click();
      await expect(dialog).toHaveCount(0);
      await expect(page.getByRole('button', { name: 'Create' })).toBeEnabled();
      // The refused topic is there to be corrected.
      await expect(input).toHaveValue(topic);
    }

    // Past the service's limit the field says so as it is typed, and nothing is sent.
    const overlong = 'Battery recycling '.repeat(280);
    await create(page, overlong);
    await expect(page.getByText('4539 characters over the limit of 500')).toBeVisible();
    await expect(page.getByRole('alert')).toHaveText('A topic can have at most 500 characters; this one has 5039');
    await expect(page.getByRole('dialog')).toHaveCount(0);
    await expect(input).toHaveValue(overlong);
    const after = await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160');
    expect(after).toHaveLength(before.length);
  });

  test('a failing creation shows its caption, stays listed as failed with its mark-up as text, and can be deleted', async ({
    signedIn: page,
    service,
  }) => {
    const topic = `<b>Port</b> congestion in Rotterdam ${CREATE_FAIL_MARKER}`;
    await openWatchdesk(page);
    await create(page, topic);
    const dialog = page.getByRole('dialog', { name: topic });
    await expect(dialog.getByRole('heading')).toHaveText(topic);
    await expect(dialog.getByRole('alert')).toHaveText('Failed to create monitor', { timeout: 45_000 });
    await expect(dialog.locator('[data-mark="pending"]')).toHaveCount(3);
    await expect(dialog.getByRole('button', { name: 'View later' })).toHaveCount(0);
    await dialog.getByRole('button', { name: 'Close' }).click();

    const failed = (await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160')).find((m) =>
      m.title.includes('Rotterdam'),
    )!;
    expect(failed.createStatus).toBe('failed');
    const row = page.locator(`[data-monitor-id="${failed.id}"]`);
    await expect(row).toHaveAttribute('data-state', 'failed');
    await expect(row.getByRole('link', { name: failed.title })).toHaveText(failed.title);
    await expect(page.locator('b', { hasText: 'Port' })).toHaveCount(0);

    await row.getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Delete' }).click();
    await expect(row).toHaveCount(0);
    const after = await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160');
    expect(after.map((m) => m.id)).not.toContain(failed.id);
  });
});

test.describe('a monitor opened while it is being created', () => {
  test.setTimeout(120_000);

  test('follows a monitor still being created until it is ready', async ({ signedIn: page, service }) => {
    const created = await call<{ id: string }>(service, 'POST', '/monitors', {
      topic: 'Sodium-ion battery recycling rules',
    });
    await page.goto(`/app/monitors?monitor=${created.id}`);
    // A step label of the creation notice shows while the service works.
    await expect(
      page.getByRole('status').filter({ hasText: /Understanding|Generating|Matching|Building|Saving|Batch/ }),
    ).toBeVisible();
    // …and the full overview follows without a reload.
    await expect(page.getByText(/^Last updated /)).toBeVisible({ timeout: 60_000 });
    await expect(page.getByRole('heading', { level: 2, name: 'Weekly brief' })).toBeVisible();
    const status = await call<{ createStatus: string }>(service, 'GET', `/monitors/${created.id}/create-status`);
    expect(status.createStatus).toBe('ready');
  });
});
