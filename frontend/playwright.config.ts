import { defineConfig } from '@playwright/test';
import { chromiumLaunchOptions, e2ePorts } from './e2e/browser';

const { app, gallery } = e2ePorts();

// The machine is shared by several builds at once and CI has two cores, so one
// worker by default; E2E_WORKERS raises it on a free machine.
const workers = Number(process.env.E2E_WORKERS ?? 1) || 1;

export default defineConfig({
  testDir: './e2e',
  testMatch: '**/*.spec.ts',
  outputDir: './test-results/output',
  fullyParallel: false,
  workers,
  retries: 0,
  // Generous bounds: the suite must pass beside other work on two cores, where
  // a page that shows in 1 s at rest may take several. A test still ends at
  // the first thing that is not as the user would see it.
  timeout: 60_000,
  expect: { timeout: 10_000 },
  forbidOnly: !!process.env.CI,
  reporter: [['list'], ['html', { outputFolder: './test-results/report', open: 'never' }]],
  use: {
    baseURL: `http://127.0.0.1:${app}`,
    launchOptions: chromiumLaunchOptions,
    screenshot: 'only-on-failure',
    trace: 'off',
  },
  projects: [{ name: 'chromium', use: { browserName: 'chromium' } }],
  // `make e2e` builds both bundles first; these only serve the results. Other
  // runs may serve this project at the same time on their own ports, hence
  // --bypass-lock.
  webServer: [
    {
      command: `npx vite preview --host 127.0.0.1 --port ${app} --strictPort --bypass-lock`,
      url: `http://127.0.0.1:${app}/`,
      reuseExistingServer: false,
      timeout: 60_000,
    },
    {
      command: `npx vite preview --config vite.gallery.config.ts --host 127.0.0.1 --port ${gallery} --strictPort --bypass-lock`,
      url: `http://127.0.0.1:${gallery}/`,
      reuseExistingServer: false,
      timeout: 60_000,
    },
  ],
});
