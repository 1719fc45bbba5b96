import { call, expect, test } from './referenceService';

interface MonitorRow {
  id: string;
  title: string;
  isOfficial?: boolean;
  subscriptionMuted?: boolean;
}

interface MonitorDetail extends MonitorRow {
  topicScope?: { focus: string[]; exclude: string[]; notes: string };
  judge?: { quoteMaxLength: number; criteriaPrompt: string };
  criteriaPromptDefault?: string;
}

test.describe('monitor settings', () => {
  test.use({ viewport: { width: 1280, height: 900 } });
  test.setTimeout(60_000);

  test('edits the scope and the criteria of an own monitor, saves them and finds them after a reload', async ({
    signedIn: page,
    service,
    shot,
    checkA11y,
  }) => {
    const own = (await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160')).find((m) => !m.isOfficial)!;
    const before = await call<MonitorDetail>(service, 'GET', `/monitors/${own.id}`);

    // From the Watchdesk's gear to the settings page.
    await page.goto('/app/monitors/manage');
    await page.locator(`[data-monitor-id="${own.id}"]`).getByRole('link', { name: 'Settings' }).click();
    await expect(page).toHaveURL(new RegExp(`/app/monitors/${own.id}/settings$`));
    await expect(page.getByRole('heading', { level: 1, name: own.title })).toBeVisible();
    const status = page.getByTestId('settings-status');
    await expect(status).toHaveText('Saved');
    await expect(page.getByRole('button', { name: 'Save' })).toBeDisabled();

    const focus = page.getByLabel('Focus', { exact: true });
    const tags = ['Cell chemistry', 'Gigafactory <script>alert(1)</script>'];
    for (const tag of tags) {
      await focus.fill(tag);
      await focus.press('Enter');
    }
    // Equal but for letter case: nothing is added and the field is cleared.
    await focus.fill('CELL CHEMISTRY');
    await focus.press('Enter');
    await expect(focus).toHaveValue('');
    await page.getByLabel('Notes', { exact: true }).fill('Only shipments, not announcements');
    await expect(status).toHaveText('Unsaved · focus area');

    await page.getByRole('button', { name: 'Judgment criteria' }).click();
    await expect(page).toHaveURL(/\?tab=match$/);
    const prompt = page.getByLabel('Judgment prompt');
    await prompt.fill('Wake only for confirmed supply contracts.');
    await expect(status).toHaveText('Unsaved · focus area · Judgment criteria');
    await checkA11y(page, { include: '[data-area="monitor-settings"]' });
    await shot('monitor-settings');

    await page.getByRole('button', { name: 'Save' }).click();
    await expect(page).toHaveURL(new RegExp(`/app/monitors\\?monitor=${own.id}$`));

    const after = await call<MonitorDetail>(service, 'GET', `/monitors/${own.id}`);
    expect(after.topicScope!.focus).toEqual([...(before.topicScope?.focus ?? []), ...tags]);
    expect(after.topicScope!.notes).toBe('Only shipments, not announcements');
    expect(after.judge!.criteriaPrompt).toBe('Wake only for confirmed supply contracts.');

    await page.goto(`/app/monitors/${own.id}/settings?tab=gate`);
    await expect(page.getByLabel('Judgment prompt')).toHaveValue('Wake only for confirmed supply contracts.');
    await page.getByRole('button', { name: 'Scope', exact: true }).click();
    await expect(page).toHaveURL(new RegExp(`/settings$`));
    await expect(page.getByText('Gigafactory <script>alert(1)</script>', { exact: true })).toBeVisible();
    await expect(page.getByLabel('Notes', { exact: true })).toHaveValue('Only shipments, not announcements');
    await expect(status).toHaveText('Saved');

    // Restoring the create-time criteria empties the prompt and shows the default in its place.
    await page.getByRole('button', { name: 'Judgment criteria' }).click();
    await page.getByRole('button', { name: 'Restore create-time criteria' }).click();
    await expect(page.getByLabel('Judgment prompt')).toHaveValue(after.criteriaPromptDefault ?? '');
    await expect(status).toHaveText('Saved');
  });

  test('a failing save keeps the page, shows the error and reloads what the service holds', async ({
    signedIn: page,
    service,
  }) => {
    const own = (await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160'))
      .filter((m) => !m.isOfficial)
      .at(-1)!;
    await page.goto(`/app/monitors/${own.id}/settings?tab=match`);
    const prompt = page.getByLabel('Judgment prompt');
    await expect(prompt).toBeVisible();
    const shown = await prompt.inputValue();
    await page.route(`**/api/monitors/${own.id}/judge`, (route) =>
      route.fulfill({
        status: 500,
        contentType: 'application/json',
        body: JSON.stringify({ code: 500, message: 'Judge store unavailable' }),
      }),
    );
    await prompt.fill('x'.repeat(2_100));
    await expect(prompt).toHaveValue('x'.repeat(2_000));
    await page.getByRole('button', { name: 'Save' }).click();
    await expect(page.getByRole('alert')).toHaveText('Judge store unavailable');
    await expect(prompt).toHaveValue(shown);
    await expect(page).toHaveURL(/\/settings\?tab=match$/);
  });

  test('an unknown id or a failed load offers no editor; an official monitor is read-only and its mute switch works', async ({
    signedIn: page,
    service,
  }) => {
    await page.goto('/app/monitors/0123456789abcdef/settings');
    await expect(page.getByRole('alert')).toHaveText('Invalid monitor ID');
    await expect(page.getByRole('textbox')).toHaveCount(0);
    await expect(page.getByRole('button', { name: 'Save' })).toHaveCount(0);

    const official = (await call<MonitorRow[]>(service, 'GET', '/monitors?recentHours=2160')).find(
      (m) => m.isOfficial,
    )!;
    let failLoad = true;
    await page.route(`**/api/monitors/${official.id}`, (route) =>
      failLoad
        ? route.fulfill({
            status: 503,
            contentType: 'application/json',
            body: JSON.stringify({ code: 503, message: 'Try later' }),
          })
        : route.fallback(),
    );
    await page.goto(`/app/monitors/${official.id}/settings`);
    await expect(page.getByRole('alert')).toHaveText('Try later');
    await expect(page.getByRole('switch')).toHaveCount(0);
    await expect(page.getByLabel('Focus', { exact: true })).toHaveCount(0);
    failLoad = false;
    await page.getByRole('button', { name: 'Retry' }).click();

    await expect(page.getByTestId('settings-status')).toHaveText(
      'Official shared monitor — settings are read-only. You can unsubscribe.',
    );
    await expect(page.getByRole('button', { name: 'Save' })).toHaveCount(0);
    await expect(page.getByRole('button', { name: 'Back', exact: true })).toBeEnabled();
    await expect(page.getByLabel('Focus', { exact: true })).toBeDisabled();
    await expect(page.getByLabel('Notes', { exact: true })).toBeDisabled();

    const mute = page.getByRole('switch', { name: 'Mute alerts' });
    const wasMuted = (await mute.getAttribute('aria-checked')) === 'true';
    await mute.click();
    await expect(mute).toHaveAttribute('aria-checked', String(!wasMuted));
    const detail = await call<MonitorRow>(service, 'GET', `/monitors/${official.id}`);
    expect(detail.subscriptionMuted).toBe(!wasMuted);

    // Help opens at the section of the tab, and Escape closes it.
    await page.getByRole('button', { name: 'Help', exact: true }).first().click();
    const help = page.getByRole('dialog', { name: 'Settings help' });
    await expect(help.getByRole('heading', { name: 'Topic scope' })).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(help).toHaveCount(0);
  });
});
