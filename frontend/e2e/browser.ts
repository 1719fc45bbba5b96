import type { LaunchOptions } from '@playwright/test';
import { chromiumLaunchOptions as sharedLaunchOptions } from './chromium.mjs';

// Shared with the benchmarks in bench/, which run as plain Node scripts.
export const chromiumLaunchOptions: LaunchOptions = sharedLaunchOptions;

/**
 * Ports of the two preview servers. Several engineers (and CI) may run the
 * browser tests on one machine at once, so each run picks its own pair from its
 * process id unless E2E_APP_PORT / E2E_GALLERY_PORT say otherwise. The choice is
 * written back to the environment so the test workers, which inherit it, agree
 * with the runner that started the servers.
 */
export function e2ePorts(): { app: number; gallery: number } {
  if (!process.env.E2E_APP_PORT) {
    process.env.E2E_APP_PORT = String(20000 + ((process.pid * 2) % 20000));
  }
  if (!process.env.E2E_GALLERY_PORT) {
    process.env.E2E_GALLERY_PORT = String(Number(process.env.E2E_APP_PORT) + 1);
  }
  return { app: Number(process.env.E2E_APP_PORT), gallery: Number(process.env.E2E_GALLERY_PORT) };
}
