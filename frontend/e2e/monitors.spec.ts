import { expect, test, type DemoService } from './referenceService';

const idOf = (service: DemoService, title: string) => {
  const found = service.monitors.find((m) => m.title === title);
  if (!found) throw new Error(`demo monitor missing: ${title}`);
  return found.id;
};

test.describe('monitor workspace on a wide window', () => {
  test.use({ viewport: { width: 1440, height: 900 } });

  test('opens a monitor from the list and reads its overview with the weekly brief', async ({
    signedIn: page,
    shot,
    checkA11y,
  }) => {
    await page.goto('/app/monitors');
    const topics = page.getByRole('complementary', { name: 'Topics' });
    await expect(topics.getByRole('button', { name: /AI chip export controls/ })).toBeVisible();
    // Official subscriptions carry their badge.
    await expect(topics.getByRole('button', { name: /Central bank rate decisions/ })).toContainText('Featured');
    await topics.getByRole('button', { name: /AI chip export controls/ }).click();
    await expect(page).toHaveURL(/\/app\/monitors\?monitor=[0-9a-f]+$/);
    await expect(page.getByRole('heading', { level: 1, name: 'AI chip export controls' })).toBeVisible();
    await expect(topics.getByRole('button', { name: /AI chip export controls/ })).toHaveAttribute(
      'aria-current',
      'true',
    );

    const brief = page.getByTestId('weekly-brief');
    await expect(brief.locator('strong').first()).toBeVisible();
    const briefText = await brief.innerText();
    expect(briefText).not.toMatch(/\[\[|\*\*|T\d{2}:\d{2}:\d{2}/);
    await expect(page.getByText('Rolling 168h (~7d)')).toBeVisible();
    await expect(page.getByText('Monitor entities / keywords')).toBeVisible();
    await expect(page.getByText('Licensing rules, enforcement and industry responses', { exact: false })).toBeVisible();
    await expect(
      page.getByRole('region', { name: 'Developments' }).locator('[data-development-id]').first(),
    ).toBeVisible();
    await shot('monitors-overview');
    await checkA11y(page, { include: '[data-area="monitors"]' });

    // A development opens in the list's own drawer.
    await page.getByRole('region', { name: 'Developments' }).locator('[data-development-id] button').first().click();
    await expect(page.getByRole('dialog')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(page.getByRole('dialog')).toBeHidden();
  });

  test('leaves timing entries for the first monitor load and each tab switch', async ({ signedIn: page, service }) => {
    const entries = (name: string) =>
      page.evaluate(
        (entryName) =>
          performance.getEntriesByName(entryName).map((entry) => ({
            type: entry.entryType,
            tab: ((entry as PerformanceMeasure).detail as { tab?: string } | null)?.tab ?? null,
            timed: entry.entryType === 'mark' || entry.duration > 0,
          })),
        name,
      );
    const id = idOf(service, 'AI chip export controls');
    await page.goto(`/app/monitors?monitor=${id}`);
    await expect(
      page.getByRole('region', { name: 'Developments' }).locator('[data-development-id]').first(),
    ).toBeVisible();
    await expect
      .poll(() => entries('norvale:first-monitor-load'))
      .toEqual([{ type: 'measure', tab: null, timed: true }]);

    await page
      .getByRole('navigation', { name: 'Intelligence sections' })
      .getByRole('link', { name: 'Developments' })
      .click();
    await expect(page.getByTestId('developments-scroll')).toBeVisible();
    await expect
      .poll(() => entries('norvale:tab-switch'))
      .toEqual([{ type: 'measure', tab: 'developments', timed: true }]);

    await page.getByRole('group', { name: 'Intelligence tools' }).getByRole('button', { name: 'Gate' }).click();
    await expect(page.getByTestId('decisions-scroll')).toBeVisible();
    await expect
      .poll(() => entries('norvale:tab-switch'))
      .toEqual([
        { type: 'measure', tab: 'developments', timed: true },
        { type: 'measure', tab: 'decisions', timed: true },
      ]);
    // The first load is measured once per page, however often the overview is drawn.
    expect(await entries('norvale:first-monitor-load')).toHaveLength(1);
  });

  test('switches to the Developments tab, pages through it and opens a development in the drawer', async ({
    signedIn: page,
    service,
    shot,
    checkA11y,
  }) => {
    const id = idOf(service, 'AI chip export controls');
    await page.goto(`/app/monitors?monitor=${id}`);
    await page
      .getByRole('navigation', { name: 'Intelligence sections' })
      .getByRole('link', { name: 'Developments' })
      .click();
    await expect(page).toHaveURL(new RegExp(`/app/monitors/${id}/developments$`));
    await expect(
      page.getByRole('group', { name: 'Intelligence tools' }).getByRole('button', { name: 'Developments' }),
    ).toHaveAttribute('aria-pressed', 'true');
    await expect(page.getByText(/^Sources · \d+$/)).toBeVisible();
    const rows = page.getByTestId('developments-scroll').locator('[data-development-id]');
    await expect(rows.first()).toBeVisible();
    const firstPageIds = await rows.evaluateAll((els) => els.map((el) => el.getAttribute('data-development-id')));
    expect(firstPageIds).toHaveLength(30);

    await expect(page.getByText('Page 1 / 2')).toBeVisible();
    await page.getByRole('button', { name: 'Next', exact: true }).click();
    await expect(page.getByText('Page 2 / 2')).toBeVisible();
    await expect
      .poll(async () => rows.evaluateAll((els) => els.map((el) => el.getAttribute('data-development-id'))))
      .not.toEqual(firstPageIds);
    await expect(page.getByRole('button', { name: 'Next', exact: true })).toBeDisabled();
    await page.getByRole('button', { name: 'Previous', exact: true }).click();
    await expect(page.getByText('Page 1 / 2')).toBeVisible();

    // Chronicle order: a different sort, back on page 1.
    const chronicle = page.waitForResponse(
      (response) => /\/developments\?/.test(response.url()) && !response.url().includes('sort='),
    );
    await page.getByRole('button', { name: 'Chronicle' }).click();
    await chronicle;
    // Let the answer reach the screen before a row is picked.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await expect(page.getByRole('button', { name: 'Chronicle' })).toHaveAttribute('aria-pressed', 'true');

    // A development that was updated after it started carries material updates.
    const updated = rows.filter({ hasText: /Updated / });
    const first = (await updated.count()) > 0 ? updated.first() : rows.first();
    const title = (await first.locator('button .font-serif').first().innerText()).trim();
    await first.locator('button').click();
    const drawer = page.getByRole('dialog', { name: title });
    await expect(drawer).toBeVisible();
    await expect(drawer.getByRole('heading', { name: 'Sources' })).toBeVisible();
    await expect(drawer.locator('[id^="development-evidence-"]').first()).toContainText('#1');
    await shot('monitors-drawer');
    await checkA11y(page, { include: '[role="dialog"]' });
    await drawer.getByRole('button', { name: 'Close' }).click();
    await expect(drawer).toBeHidden();

    await page.getByRole('link', { name: /Back/ }).click();
    await expect(page).toHaveURL(new RegExp(`/app/monitors\\?monitor=${id}$`));
  });

  test('switches monitors with the next and previous commands', async ({ signedIn: page, service }) => {
    const id = idOf(service, 'EU AI Act implementation');
    await page.goto(`/app/monitors?monitor=${id}`);
    await expect(page.getByRole('heading', { level: 1, name: 'EU AI Act implementation' })).toBeVisible();
    const topics = page.getByRole('complementary', { name: 'Topics' });
    const titles = await topics
      .locator('li button')
      .evaluateAll((els) => els.map((el) => el.querySelector('.truncate')?.textContent ?? ''));
    const at = titles.indexOf('EU AI Act implementation');
    expect(at).toBeGreaterThanOrEqual(0);
    const next = titles[(at + 1) % titles.length]!;
    const prev = titles[(at - 1 + titles.length) % titles.length]!;

    await page.locator('body').click();
    await page.keyboard.press('Control+ArrowDown');
    await expect(page.getByRole('heading', { level: 1, name: next })).toBeVisible();
    await page.keyboard.press('Control+ArrowUp');
    await expect(page.getByRole('heading', { level: 1, name: 'EU AI Act implementation' })).toBeVisible();
    await page.keyboard.press('Alt+ArrowUp');
    await expect(page.getByRole('heading', { level: 1, name: prev })).toBeVisible();

    // The same two commands are in the frame's palette; the first of them is "next".
    await page.keyboard.press('Control+k');
    const palette = page.getByRole('dialog', { name: 'Command palette' });
    await expect(palette).toBeVisible();
    await palette.getByRole('combobox').fill('monitor');
    await expect(palette.getByRole('option', { name: /Monitor list/ })).toHaveCount(2);
    await palette
      .getByRole('option', { name: /Monitor list/ })
      .first()
      .click();
    await expect(palette).toBeHidden();
    await expect(page.getByRole('heading', { level: 1, name: 'EU AI Act implementation' })).toBeVisible();
  });

  test('an unknown monitor id says so and the workspace stays usable', async ({ signedIn: page }) => {
    await page.goto('/app/monitors?monitor=000000000000000000000000');
    await expect(page.getByRole('alert')).toContainText('Invalid monitor ID');
    await page
      .getByRole('complementary', { name: 'Topics' })
      .getByRole('button', { name: /EU AI Act implementation/ })
      .click();
    await expect(page.getByRole('heading', { level: 1, name: 'EU AI Act implementation' })).toBeVisible();
  });
});

test.describe('monitor workspace on a narrow window', () => {
  test.use({ viewport: { width: 600, height: 900 } });

  test('uses the switcher instead of the topic list', async ({ signedIn: page, service, shot }) => {
    const id = idOf(service, 'AI chip export controls');
    await page.goto(`/app/monitors?monitor=${id}`);
    await expect(page.getByRole('heading', { level: 1, name: 'AI chip export controls' })).toBeVisible();
    await expect(page.getByRole('complementary', { name: 'Topics' })).toHaveCount(0);
    const trigger = page.getByRole('button', { name: /AI chip export controls/, expanded: false });
    await trigger.click();
    const list = page.getByRole('listbox', { name: 'Monitor list' });
    await expect(list).toBeVisible();
    await expect(page.getByRole('link', { name: /All monitors \(\d+\)/ })).toBeVisible();
    await list.getByRole('option', { name: /EU AI Act implementation/ }).click();
    await expect(list).toBeHidden();
    await expect(page.getByRole('heading', { level: 1, name: 'EU AI Act implementation' })).toBeVisible();
    await expect(page.locator('[aria-labelledby="overview-developments"] [data-development-id]').first()).toBeVisible();
    await shot('monitors-narrow');
    // The brief is cut to its first paragraph until expanded.
    const brief = page.getByRole('region', { name: 'Weekly brief' });
    const toggle = brief.getByRole('button', { name: 'Show more' });
    if (await toggle.isVisible()) {
      await toggle.click();
      await expect(brief.getByRole('button', { name: 'Collapse' })).toBeVisible();
    }
  });
});

test.describe('header actions on a phone-sized window', () => {
  test.use({ viewport: { width: 390, height: 844 } });

  test('no action runs past the right edge on any screen', async ({ signedIn: page, service }) => {
    test.setTimeout(120_000);
    const id = idOf(service, 'AI chip export controls');
    const notifications = await fetch(`${service.url}/api/notifications?pageSize=1`, {
      headers: { authorization: `Bearer ${service.token}` },
    });
    const [notification] = ((await notifications.json()) as { data: { items: Array<{ id: string }> } }).data.items;
    // Each screen with what shows once its data is in.
    const screens: Array<[string, string]> = [
      ['/app/home', 'h1'],
      [
        `/app/monitors?monitor=${id}`,
        'nav[aria-label="Intelligence sections"]:has(a[href$="/evidence"]):has-text("/24h")',
      ],
      [`/app/monitors/${id}/developments`, '[data-development-id]'],
      [`/app/monitors/${id}/decisions`, '[data-testid="gate-decision"]'],
      [`/app/monitors/${id}/evidence`, '[data-testid="evidence-scroll"] button'],
      [`/app/monitors/${id}/settings`, '[data-testid="alert-switches"]'],
      ['/app/monitors/manage', '[data-monitor-id]'],
      ['/app/notifications', '[data-testid="notification-row"]'],
      [`/app/notifications/${notification!.id}`, '[data-testid="notification-detail"] button'],
      ['/app/community', 'h1'],
      ['/app/me', '[data-testid="profile-summary"]'],
    ];
    const overflowing: string[] = [];
    for (const [screen, ready] of screens) {
      await page.goto(screen);
      await expect(page.locator(ready).first()).toBeVisible();
      // A control cut off by a row that scrolls sideways counts too: the user
      // does not know that it is there.
      const past = await page.evaluate(() => {
        const edge = document.documentElement.clientWidth;
        return Array.from(document.querySelectorAll('button, a, [role="button"]'))
          .filter((node) => {
            const box = node.getBoundingClientRect();
            return box.width > 0 && box.right > edge + 0.5;
          })
          .map(
            (node) =>
              `${(node.textContent ?? '').trim() || node.getAttribute('aria-label')} (${Math.round(node.getBoundingClientRect().right)} px)`,
          );
      });
      if (past.length > 0) await page.screenshot({ path: test.info().outputPath(`${screen.split('/').pop()}.png`) });
      for (const what of past) overflowing.push(`${screen}: ${what}`);
    }
    expect(overflowing).toEqual([]);
  });
});
