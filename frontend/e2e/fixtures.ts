import { test as base, expect, type Page } from '@playwright/test';
import AxeBuilder from '@axe-core/playwright';
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { e2ePorts } from './browser';

/** Screenshots that are kept as artefacts of the run (not only on failure). */
export const screenshotDir = fileURLToPath(new URL('../test-results/screenshots/', import.meta.url));

type ShotOptions = { page?: Page; fullPage?: boolean };

type Fixtures = {
  /** Address of the component gallery, served apart from the shipped bundle. */
  galleryURL: string;
  /**
   * Saves a screenshot as test-results/screenshots/<name>.png and answers its
   * path: the whole page by default; `fullPage: false` for the window alone,
   * which is what shows overlays fixed to the window where they are.
   */
  shot: (name: string, target?: Page | ShotOptions) => Promise<string>;
  /** Fails the test with a readable list when axe finds violations on the page. */
  checkA11y: (page?: Page, options?: { include?: string; exclude?: string[] }) => Promise<void>;
};

export const test = base.extend<Fixtures>({
  // eslint-disable-next-line no-empty-pattern -- Playwright reads the fixture list from the pattern
  galleryURL: async ({}, use) => {
    await use(`http://127.0.0.1:${e2ePorts().gallery}/`);
  },
  shot: async ({ page }, use) => {
    mkdirSync(screenshotDir, { recursive: true });
    await use(async (name, target) => {
      const options: ShotOptions = target && 'screenshot' in target ? { page: target } : (target ?? {});
      const path = `${screenshotDir}${name}.png`;
      await (options.page ?? page).screenshot({ path, fullPage: options.fullPage ?? true });
      return path;
    });
  },
  checkA11y: async ({ page }, use) => {
    await use(async (target = page, options = {}) => {
      let builder = new AxeBuilder({ page: target });
      if (options.include) builder = builder.include(options.include);
      for (const selector of options.exclude ?? []) builder = builder.exclude(selector);
      const { violations } = await builder.analyze();
      const report = violations.map(
        (v) => `${v.id} (${v.impact}): ${v.help}\n  ${v.nodes.map((n) => n.target.join(' ')).join('\n  ')}`,
      );
      expect(report, 'accessibility violations').toEqual([]);
    });
  },
});

export { expect };
