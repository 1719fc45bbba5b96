// Every report and legal link of the product lands on a real page: the reference
// service stands in for the public web site.
import type { BrowserContext, Page } from '@playwright/test';
import { expect, test } from './referenceService';

/**
 * The full legal texts are absolute addresses on the build's public site; a test
 * service listens on a port of its own, so the site's pages are fetched from it.
 */
async function siteServedBy(context: BrowserContext, siteOrigin: string, serviceUrl: string) {
  if (siteOrigin === new URL(serviceUrl).origin) return;
  await context.route(`${siteOrigin}/**`, async (route) => {
    const target = route.request().url().replace(siteOrigin, serviceUrl);
    await route.fulfill({ response: await route.fetch({ url: target }) });
  });
}

async function follow(page: Page, link: ReturnType<Page['getByRole']>) {
  const [opened] = await Promise.all([page.waitForEvent('popup'), link.click()]);
  await opened.waitForLoadState('domcontentloaded');
  return opened;
}

test.describe('links to the public site', () => {
  test.use({ viewport: { width: 1440, height: 900 } });

  test('"Topic report" opens the monitor’s report in the report’s language', async ({ signedIn: page, service }) => {
    const id = service.monitors.find((m) => m.title === 'AI chip export controls')!.id;
    for (const [locale, name, kicker] of [
      ['en', /^Topic report/, 'Topic report · Two-week overview, refreshed as the topic moves'],
      ['zh-CN', /^专题报告/, '专题报告 · 两周纵览，随专题进展刷新'],
    ] as const) {
      await page.goto(`/app/monitors?monitor=${id}`);
      await page.evaluate((value) => localStorage.setItem('norvale_web_locale', value), locale);
      await page.reload();
      const header = page.locator('header').filter({ has: page.getByRole('heading', { level: 1 }) });
      const report = await follow(page, header.getByRole('link', { name }));
      await expect(report.getByRole('heading', { level: 1 })).toHaveText('AI chip export controls');
      await expect(report.getByText(kicker)).toBeVisible();
      await expect(report.locator('html')).toHaveAttribute('lang', locale);
      await report.close();
    }
  });

  test('the legal summaries link to the full texts in the reader’s language', async ({ page, context, service }) => {
    for (const [locale, summary, link, heading] of [
      ['en', '/legal/terms', 'View full Terms of Service', 'Terms of Service'],
      ['en', '/legal/privacy', 'View full Privacy Policy', 'Privacy Policy'],
      ['zh-CN', '/legal/terms', '查看完整用户协议', '用户协议（服务条款）'],
      ['zh-CN', '/legal/privacy', '查看完整隐私政策', '隐私政策'],
    ] as const) {
      await page.goto('/login');
      await page.evaluate((value) => localStorage.setItem('norvale_web_locale', value), locale);
      await page.goto(summary);
      const full = page.getByRole('link', { name: link });
      await siteServedBy(context, new URL((await full.getAttribute('href'))!).origin, service.url);
      const text = await follow(page, full);
      await expect(text.getByRole('heading', { level: 1 })).toHaveText(heading);
      await expect(text.getByText(/2026-06-02/)).toBeVisible();
      await text.close();
    }
  });
});
