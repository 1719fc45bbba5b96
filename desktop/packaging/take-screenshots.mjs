#!/usr/bin/env node
// Takes the software centres' screenshots (packaging/screenshots/) from the
// real UI: a build served by a fresh reference service with the demo data,
// in Debian's Chromium at the main window's size, with the fonts installed on
// the machine (the page reaches no other host). Run it when the first screens
// change, from the repository root, with a network of its own so that nothing
// else is reached:
//
//   unshare --net sh -c 'ip link set lo up && node desktop/packaging/take-screenshots.mjs'
//
// The pictures are cut to 256 colours: a few dozen KB each in the repository.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildServedUi, launchChromium, root, signInAsDemo, startService, stopService } from '../../bench/browser.mjs';

const target = path.join(root, 'desktop/packaging/screenshots');
const work = mkdtempSync(path.join(tmpdir(), 'norvale-screenshots-'));
const viewport = { width: 1280, height: 800 };

let service;
let browser;
try {
  buildServedUi(path.join(work, 'ui'));
  service = await startService({ dataDir: path.join(work, 'data'), uiDir: path.join(work, 'ui') });
  const { session } = await signInAsDemo(service.url);
  browser = await launchChromium();
  const shots = [
    { name: 'sign-in', where: '/login', ready: (page) => page.locator('form[data-mode]').waitFor() },
    {
      name: 'home',
      where: '/app',
      session,
      ready: (page) =>
        page.waitForFunction(() => {
          const heading = document.getElementById('home-developments');
          return heading !== null && heading.querySelector('.animate-pulse') === null &&
            document.querySelector('[data-testid="home-placeholders"]') === null;
        }),
    },
  ];
  for (const shot of shots) {
    const context = await browser.newContext({ viewport, locale: 'en' });
    await context.addInitScript((record) => {
      localStorage.setItem('norvale_web_locale', 'en');
      if (record) localStorage.setItem('norvale_auth', record);
    }, shot.session ?? null);
    const page = await context.newPage();
    await page.goto(`${service.url}${shot.where}`);
    await shot.ready(page);
    await page.evaluate(async () => {
      await document.fonts.ready;
      await Promise.all([...document.images].map((image) => image.decode().catch(() => null)));
    });
    const raw = path.join(work, `${shot.name}.png`);
    await page.screenshot({ path: raw });
    await context.close();
    execFileSync('convert', [raw, '-strip', '-colors', '256', `PNG8:${path.join(target, `${shot.name}.png`)}`]);
    console.log(`${shot.name}.png`);
  }
} finally {
  await browser?.close();
  await stopService(service);
  rmSync(work, { recursive: true, force: true });
}
