import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect, test, type DemoService } from './referenceService';

const idOf = (service: DemoService, title: string) => {
  const found = service.monitors.find((m) => m.title === title);
  if (!found) throw new Error(`demo monitor missing: ${title}`);
  return found.id;
};

/** Width and height from a PNG's header. */
function pngSize(bytes: Buffer): { width: number; height: number } {
  expect(bytes.subarray(1, 4).toString('latin1')).toBe('PNG');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

async function cardSize(page: Page) {
  const card = page.getByTestId('share-preview').locator('[data-share-card]');
  await expect(card).toBeVisible();
  return card.evaluate((element: HTMLElement) => ({ width: element.offsetWidth, height: element.offsetHeight }));
}

test.describe('topic report links and share cards', () => {
  test.use({ viewport: { width: 1440, height: 900 } });

  test('a report link shows "New" until opened, and again in the other report language', async ({
    signedIn: page,
    service,
  }) => {
    const id = idOf(service, 'AI chip export controls');
    await page.goto(`/app/monitors?monitor=${id}`);
    const header = page
      .locator('header')
      .filter({ has: page.getByRole('heading', { level: 1, name: 'AI chip export controls' }) });
    const headerLink = header.getByRole('link', { name: 'Topic report · New' });
    await expect(headerLink).toHaveAttribute('href', '/r/ai-chip-export-controls/en');
    const card = page.getByRole('link', { name: /^Topic report · Updated \d+ h ago$/ });
    await expect(card.getByText('New', { exact: true })).toBeVisible();

    const [report] = await Promise.all([page.waitForEvent('popup'), headerLink.click()]);
    expect(new URL(report.url()).pathname).toBe('/r/ai-chip-export-controls/en');
    await report.close();
    await expect(header.getByRole('link', { name: 'Topic report', exact: true })).toBeVisible();
    await expect(card.getByText('New', { exact: true })).toBeHidden();

    // The Chinese report has its own memory.
    await page.evaluate(() => localStorage.setItem('norvale_web_locale', 'zh-CN'));
    await page.reload();
    await expect(header.getByRole('link', { name: '专题报告 · 新版本' })).toHaveAttribute(
      'href',
      '/r/ai-chip-export-controls',
    );
  });

  test('the last five developments preview, copy and save as a PNG twice the card size', async ({
    signedIn: page,
    service,
    context,
    checkA11y,
    shot,
  }) => {
    test.setTimeout(90_000);
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const id = idOf(service, 'AI chip export controls');
    await page.goto(`/app/monitors/${id}/developments`);
    await expect(page.getByTestId('developments-scroll').locator('[data-development-id]').first()).toBeVisible();

    const openPreview = async () => {
      await page.getByRole('button', { name: 'Share', exact: true }).click();
      await page.getByRole('menuitem', { name: 'Last 5 developments' }).click();
      await expect(page.getByRole('dialog', { name: 'Share preview' })).toBeVisible();
    };

    await openPreview();
    await expect(page.getByTestId('share-preview').locator('[data-share-row]')).toHaveCount(5);
    await expect(page.getByTestId('share-preview')).toContainText(/Last 5 · \d+\/\d+/);
    await shot('share-preview-last-five');
    // The card is the picture being passed on, in its fixed print palette; the preview's controls are checked.
    await checkA11y(page, { include: '[data-testid="share-preview"]', exclude: ['[data-share-card]'] });
    const size = await cardSize(page);
    expect(size.width).toBe(520);

    await page.getByRole('button', { name: 'Copy image' }).click();
    // The capture itself may take up to its 8 s limit on a busy machine.
    await expect(page.getByText('Copied to clipboard')).toBeVisible({ timeout: 10_000 });
    await expect(page.getByRole('dialog', { name: 'Share preview' })).toBeHidden();
    await page.bringToFront();
    const copied = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      const blob = await item!.getType('image/png');
      const bitmap = await createImageBitmap(blob);
      return { types: item!.types, width: bitmap.width, height: bitmap.height };
    });
    expect(copied).toEqual({ types: ['image/png'], width: size.width * 2, height: size.height * 2 });

    await openPreview();
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 10_000 }),
      page.getByRole('button', { name: 'Save image' }).click(),
    ]);
    expect(download.suggestedFilename()).toBe('norvale-share.png');
    expect(pngSize(readFileSync((await download.path())!))).toEqual({ width: size.width * 2, height: size.height * 2 });
    await expect(page.getByText('Image saved')).toBeVisible();
    await expect(page.getByRole('dialog', { name: 'Share preview' })).toBeHidden();
  });

  test('the development drawer shares one development; Escape closes the preview before the drawer', async ({
    signedIn: page,
    service,
  }) => {
    const id = idOf(service, 'AI chip export controls');
    await page.goto(`/app/monitors/${id}/developments`);
    await page.getByTestId('developments-scroll').locator('[data-development-id] button').first().click();
    const drawer = page.getByRole('dialog').first();
    await drawer.getByRole('button', { name: 'Share' }).click();
    const preview = page.getByRole('dialog', { name: 'Share preview' });
    await expect(preview.locator('[data-share-card]')).toContainText('Development');
    await expect(drawer.getByRole('button', { name: 'Share' })).toBeDisabled();
    await page.keyboard.press('Escape');
    await expect(preview).toBeHidden();
    await expect(drawer).toBeVisible();
    await expect(drawer.getByRole('button', { name: 'Share' })).toBeEnabled();
  });
});

test.describe('the 360 px share card', () => {
  test.use({ viewport: { width: 600, height: 900 } });

  test('keeps its foot on one line and the site label whole, in the preview and the saved PNG', async ({
    signedIn: page,
    service,
  }) => {
    const id = idOf(service, 'AI chip export controls');
    await page.goto(`/app/monitors/${id}/developments`);
    await expect(page.getByTestId('developments-scroll').locator('[data-development-id]').first()).toBeVisible();
    await page.getByRole('button', { name: 'Share', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Last 5 developments' }).click();
    const card = page.getByTestId('share-preview').locator('[data-share-card]');
    await expect(card).toBeVisible();
    const foot = await card.locator('footer').evaluate((footer: HTMLElement) => {
      const [left, site] = Array.from(footer.children) as HTMLElement[];
      const lines = (node: HTMLElement) => {
        const range = document.createRange();
        range.selectNodeContents(node);
        return new Set(Array.from(range.getClientRects()).map((rect) => Math.round(rect.bottom))).size;
      };
      const baseline = (node: HTMLElement) => {
        const range = document.createRange();
        range.selectNodeContents(node);
        return Math.round(range.getBoundingClientRect().bottom);
      };
      return {
        cardWidth: footer.closest<HTMLElement>('[data-share-card]')!.offsetWidth,
        siteText: site!.textContent,
        siteLines: lines(site!),
        siteWhole: site!.scrollWidth <= site!.clientWidth,
        leftLines: lines(left!),
        sameBaseline: baseline(left!) === baseline(site!),
        inside: left!.getBoundingClientRect().right <= site!.getBoundingClientRect().left,
      };
    });
    expect(foot).toEqual({
      cardWidth: 360,
      siteText: expect.stringMatching(/\S/),
      siteLines: 1,
      siteWhole: true,
      leftLines: 1,
      sameBaseline: true,
      inside: true,
    });
    // The PNG is drawn from this same card, at twice its size: one line taller would show.
    const size = await cardSize(page);
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 10_000 }),
      page.getByRole('button', { name: 'Save image' }).click(),
    ]);
    expect(pngSize(readFileSync((await download.path())!))).toEqual({ width: 720, height: size.height * 2 });
  });
});
