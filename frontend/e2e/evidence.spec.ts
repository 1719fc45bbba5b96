import { call, expect, test, type DemoService } from './referenceService';

const idOf = (service: DemoService, title: string) => {
  const found = service.monitors.find((m) => m.title === title);
  if (!found) throw new Error(`demo monitor missing: ${title}`);
  return found.id;
};

interface Decision {
  id: string;
  alertId?: string;
  finalAction: string;
}
interface Item {
  id: string;
  title: string;
  clusterItemCount?: number | null;
}

const MONITOR = 'AI chip export controls';

test.describe('why an item was kept or dropped', () => {
  test.use({ viewport: { width: 1440, height: 900 } });

  test('filters the Gate tab by Wake and Drop and expands a decision', async ({
    signedIn: page,
    service,
    shot,
    checkA11y,
  }) => {
    // The accessibility scan of a full page of decisions is slow on a busy machine.
    test.slow();
    const id = idOf(service, MONITOR);
    await page.goto(`/app/monitors?monitor=${id}`);
    await page.getByRole('navigation', { name: 'Intelligence sections' }).getByRole('link', { name: 'Gate' }).click();
    await expect(page).toHaveURL(new RegExp(`/app/monitors/${id}/decisions$`));
    const rows = page.getByTestId('gate-decision');
    await expect(rows.first()).toBeVisible();
    await expect(page.getByRole('separator').first()).toBeVisible();

    const filter = page.getByRole('combobox', { name: 'Filter' });
    await filter.click();
    await page.getByRole('option', { name: 'Wake' }).click();
    await expect(page).toHaveURL(/filter=wake/);
    await expect(rows.first().getByText('Wake', { exact: true })).toBeVisible();
    await expect.poll(() => rows.getByText('Drop', { exact: true }).count()).toBe(0);

    await filter.click();
    await page.getByRole('option', { name: 'Drop' }).click();
    await expect(page).toHaveURL(/filter=drop/);
    await expect(rows.first().getByText('Drop', { exact: true })).toBeVisible();
    await expect.poll(() => rows.getByText('Wake', { exact: true }).count()).toBe(0);

    // A dropped item says which stage stopped it and why.
    await rows.first().getByRole('button', { name: 'Show decision details' }).click();
    const details = rows.first().getByTestId('gate-details');
    await expect(details).toBeVisible();
    await expect(details).toContainText(/Bound source|Relevance|Rules|Admission|AI judge/);
    await shot('gate-decisions-dropped');
    await checkA11y(page, { include: '[data-testid="decisions-scroll"]' });
  });

  test('jumps from an alert to its decision on a later page, switching the filter to Wake', async ({
    signedIn: page,
    service,
  }) => {
    const id = idOf(service, MONITOR);
    const rows = page.getByTestId('gate-decision');
    // An alert whose decision is not on the first page of woken decisions.
    const later = await call<{ items: Decision[] }>(
      { url: service.url, token: service.token },
      'GET',
      `/monitors/${id}/gate-decisions?page=2&pageSize=30&recentHours=2160&action=wake`,
    );
    const target = later.items.find((d) => d.alertId);
    expect(target, 'a woken decision with an alert on page 2').toBeTruthy();
    await page.goto(`/app/monitors/${id}/decisions?filter=drop&alertId=${target!.alertId}`);
    await expect(page).toHaveURL(/filter=wake/);
    await expect(rows.first()).toHaveAttribute('data-decision-id', target!.id);
    await expect(rows.first()).toHaveAttribute('data-highlighted', 'true');
    await expect(rows.first().getByTestId('gate-details')).toBeVisible();
    await expect(page.getByRole('combobox', { name: 'Filter' })).toContainText('Wake');
  });

  test('pages the Evidence tab, reads an item translated into Chinese and opens its cluster', async ({
    signedIn: page,
    service,
    shot,
  }) => {
    const id = idOf(service, MONITOR);
    const me = { url: service.url, token: service.token };
    // The first evidence page that holds an item of a larger cluster.
    let clusterPage = 0;
    let clustered: Item | undefined;
    for (let p = 1; p <= 10 && !clustered; p += 1) {
      const answer = await call<{ items: Item[] }>(
        me,
        'GET',
        `/monitors/${id}/feed-items?page=${p}&pageSize=30&recentHours=2160`,
      );
      clustered = answer.items.find((item) => (item.clusterItemCount ?? 1) > 1);
      clusterPage = p;
    }
    expect(clustered, 'an item that belongs to a cluster').toBeTruthy();

    await page.goto('/app/home');
    await page.evaluate(() => localStorage.setItem('norvale_web_locale', 'zh-CN'));
    await page.goto(`/app/monitors/${id}/evidence`);
    const items = page.getByTestId('evidence-item');
    await expect(items.first()).toBeVisible();
    await expect(page.getByText(/^相关 \d+$/).first()).toBeVisible();
    for (let p = 1; p < clusterPage; p += 1) {
      await page.getByRole('button', { name: '下一页' }).click();
      await expect(page.getByText(`第 ${p + 1} / `, { exact: false })).toBeVisible();
    }
    // Reports of one event share their text; any of them opens the same cluster.
    const row = items.filter({ has: page.getByRole('button', { name: clustered!.title, exact: true }) }).first();
    await expect(row).toBeVisible();

    await row.getByRole('button', { name: clustered!.title, exact: true }).click();
    const reader = page.getByRole('dialog', { name: '阅读条目' });
    await expect(reader).toBeVisible();
    await expect(reader.getByTestId('reader-title')).toHaveText(clustered!.title);
    const zh = await call<{ title: string }>(me, 'GET', `/feed-items/${clustered!.id}/translation?locale=zh-CN`);
    await reader.getByRole('button', { name: '翻译' }).last().click();
    await expect(reader.getByTestId('reader-title')).toHaveText(zh.title);
    await shot('reader-translated');
    await reader.getByRole('button', { name: '显示原文' }).last().click();
    await expect(reader.getByTestId('reader-title')).toHaveText(clustered!.title);

    await reader.getByRole('button', { name: '查看', exact: true }).click();
    const cluster = page.getByRole('dialog', { name: '相似报道' });
    await expect(cluster).toBeVisible();
    await expect(cluster.getByRole('listitem').first()).toBeVisible();
    expect(await cluster.getByRole('listitem').count()).toBeGreaterThan(1);
  });

  test('reports an evidence item as not relevant, and the service answers duplicate the second time', async ({
    signedIn: page,
    service,
  }) => {
    const id = idOf(service, MONITOR);
    await page.goto(`/app/monitors/${id}/evidence`);
    const item = page.getByTestId('evidence-item').nth(1);
    await expect(item).toBeVisible();
    for (const notice of [
      'Got it. We’ll use this to improve matching and sources. Thank you.',
      'We already have this feedback on file.',
    ]) {
      await item.getByRole('button', { name: 'Not relevant' }).click();
      const dialog = page.getByRole('dialog', { name: 'Report monitor issue' });
      await expect(dialog.getByRole('button', { name: 'False match / noise', pressed: true })).toBeVisible();
      await dialog.getByLabel('Details (optional)').fill('Not about chips at all');
      await dialog.getByRole('button', { name: 'Submit feedback' }).click();
      await expect(dialog).toBeHidden();
      await expect(page.getByText(notice)).toBeVisible();
    }
  });

  test('without a network each action says its own failure in the user’s language, never the browser’s', async ({
    signedIn: page,
    service,
  }) => {
    test.setTimeout(150_000);
    const id = idOf(service, MONITOR);
    for (const [locale, loadFailed, feedbackFailed, submit] of [
      ['en', 'Load failed', 'Could not submit feedback', 'Submit feedback'],
      ['zh-CN', '加载失败', '提交失败', '提交反馈'],
    ] as const) {
      await page.goto(`/app/monitors/${id}/evidence`);
      await page.evaluate((value) => localStorage.setItem('norvale_web_locale', value), locale);
      await page.reload();
      const item = page.getByTestId('evidence-item').nth(1);
      await expect(item).toBeVisible();

      await page.route('**/api/feedback/monitor-quality', (route) => route.abort('internetdisconnected'));
      await item
        .getByRole('button')
        .filter({ hasText: /Not relevant|不相关/ })
        .click();
      const dialog = page.getByRole('dialog');
      await dialog.getByRole('button', { name: submit }).click();
      await expect(dialog.getByRole('alert')).toHaveText(feedbackFailed);
      await page.unroute('**/api/feedback/monitor-quality');

      await page.route('**/api/monitors/*/feed-items*', (route) => route.abort('internetdisconnected'));
      await page.reload();
      // A load that got no answer waits for the service and asks again a few times (the
      // offline line probes every 5 s) before it shows its failure.
      await expect(page.getByText(loadFailed, { exact: true })).toBeVisible({ timeout: 45_000 });
      await expect(page.getByText('Failed to fetch')).toHaveCount(0);
      await page.unroute('**/api/monitors/*/feed-items*');
    }
  });

  test('lists the evidence of a development, each row opening the reader', async ({ signedIn: page, service }) => {
    const id = idOf(service, MONITOR);
    await page.goto(`/app/monitors/${id}/developments`);
    await page.getByTestId('developments-scroll').locator('[data-development-id] button').first().click();
    const drawer = page.getByRole('dialog');
    const evidence = drawer.getByTestId('evidence-row');
    await expect(evidence.first()).toBeVisible();
    const title = (await evidence.first().getByRole('button').innerText()).trim();
    await evidence.first().getByRole('button').click();
    const reader = page.getByRole('dialog', { name: 'Read article' });
    await expect(reader.getByTestId('reader-title')).toHaveText(title);
    await expect(reader.getByRole('link', { name: 'Open timeline' })).toBeVisible();
  });

  test('sends a missed update and a source request from the monitor overview', async ({ signedIn: page, service }) => {
    const id = idOf(service, MONITOR);
    const posted: unknown[] = [];
    page.on('request', (request) => {
      if (request.method() === 'POST' && request.url().endsWith('/api/feedback/monitor-quality'))
        posted.push(request.postDataJSON());
    });
    await page.goto(`/app/monitors?monitor=${id}`);
    const nav = page.getByRole('navigation', { name: 'Intelligence sections' });
    await nav.getByRole('button', { name: 'Feedback' }).click();
    const dialog = page.getByRole('dialog', { name: 'Report monitor issue' });
    await dialog.getByRole('button', { name: 'Missed important update' }).click();
    const details = dialog.getByLabel('Details (required, at least 10 characters)');
    await details.fill('123456789');
    await dialog.getByRole('button', { name: 'Submit feedback' }).click();
    await expect(dialog.getByRole('alert')).toHaveText('Please add a few words (at least 10 characters).');
    await details.fill('The new licence rule of this week is missing');
    await dialog.getByRole('button', { name: 'Submit feedback' }).click();
    await expect(page.getByText('Got it. We’ll use this to improve matching and sources. Thank you.')).toBeVisible();

    await nav.getByRole('button', { name: 'Feedback' }).click();
    await dialog.getByRole('button', { name: 'Source request' }).click();
    const request = page.getByRole('dialog', { name: 'Which sources should we watch?' });
    await expect(
      request.getByText('After you submit, we will handle this manually and email you the outcome either way.'),
    ).toBeVisible();
    await request.getByPlaceholder('e.g. a news page, RSS URL, or X handle @xxx…').fill('https://www.bis.doc.gov/rss');
    await request.getByRole('button', { name: 'Submit feedback' }).click();
    await expect(
      page.getByText('Got your source request. We will handle it manually and email you the result.'),
    ).toBeVisible();

    expect(posted).toHaveLength(2);
    expect(posted[0]).toMatchObject({
      monitorId: id,
      subjectType: 'monitor_overall',
      sourceSurface: 'monitor_intel',
      recentHours: 2160,
      category: 'false_negative',
      body: 'The new licence rule of this week is missing',
      platform: 'web',
      appVersion: 'web',
      locale: 'en',
    });
    expect(posted[1]).toMatchObject({ category: 'source_request', body: 'https://www.bis.doc.gov/rss' });
    expect(Object.keys(posted[1] as object)).not.toContain('feedItemId');
  });

  test('opens feedback from a Watchdesk row and from the monitor settings', async ({ signedIn: page, service }) => {
    const id = idOf(service, 'EU AI Act implementation');
    await page.goto('/app/monitors/manage');
    const row = page.locator(`[data-monitor-id="${id}"]`);
    await row.getByRole('button', { name: 'Feedback' }).click();
    const dialog = page.getByRole('dialog', { name: 'Report monitor issue' });
    await dialog.getByRole('button', { name: 'Too many alerts' }).click();
    await dialog.getByRole('button', { name: 'Submit feedback' }).click();
    await expect(page.getByText('Got it. We’ll use this to improve matching and sources. Thank you.')).toBeVisible();

    await page.goto(`/app/monitors/${id}/settings`);
    await page.getByRole('button', { name: 'Feedback on this monitor' }).click();
    await expect(page.getByRole('dialog', { name: 'Report monitor issue' })).toBeVisible();
  });
});
