#!/usr/bin/env node
// Measures, on loopback, the time from the service raising a notification (its
// `notification.created` emit) to what the user sees, over a run of events:
// (a) the alert card drawn in the page, in Debian's headless Chromium against a
// fresh reference service that serves this build itself (one origin, the real
// WebSocket); (b) the desktop shell's tray tooltip changing to the new unread
// count, read over D-Bus as a tray host reads it (bench/shell/alert_tray_latency.py,
// the real shell of `make -C desktop build` in a headless session).
//
//   node bench/alert-latency.mjs [--events 50] [--only page|tray]
//
// Aim: under 200 ms at the median for both. The realtime client must stay out of the
// sign-in screen's initial download: `node bench/ui-size.mjs` lists it among the
// chunks loaded on demand. Not part of `make test`: timings are measured here,
// never asserted in tests.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { buildServedUi, launchChromium, openSignedIn, root, signInAsDemo, startService, stopService } from './browser.mjs';

const args = process.argv.slice(2);
const at = args.indexOf('--events');
const EVENTS = Number(at >= 0 ? args[at + 1] : 50);
const only = args.includes('--only') ? args[args.indexOf('--only') + 1] : null;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const summary = (latencies) => {
  const sorted = [...latencies].sort((a, b) => a - b);
  return `median ${median(latencies).toFixed(1)} ms, p90 ${sorted[Math.floor(sorted.length * 0.9)].toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms (aim: median under 200 ms)`;
};

if (only !== 'tray') await measurePage();
if (only !== 'page') measureTray();

function measureTray() {
  const shell = process.env.NORVALE_SHELL_BINARY ?? path.join(root, 'desktop/build/norvale_desktop');
  if (!existsSync(shell)) {
    console.log(`tray: no shell at ${shell}; run \`make -C desktop build\` first`);
    return;
  }
  const out = execFileSync(
    path.join(root, 'scripts/headless-session.sh'),
    ['/usr/bin/python3', path.join(root, 'bench/shell/alert_tray_latency.py'), String(EVENTS)],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, NORVALE_SHELL_BINARY: shell } },
  );
  const line = out
    .trim()
    .split('\n')
    .filter((l) => l.startsWith('{'))
    .at(-1);
  if (!line) throw new Error(`the tray measurement printed no result:\n${out}`);
  const { latencies_ms: latencies } = JSON.parse(line);
  console.log(`${latencies.length} notifications, raised → the shell's tray tooltip announces the new count over D-Bus:`);
  console.log(`  ${summary(latencies)}`);
}

async function measurePage() {
  const scratch = mkdtempSync(path.join(tmpdir(), 'norvale-bench-alerts-'));
  const uiDir = path.join(scratch, 'ui');

  let service;
  let browser;
  try {
    buildServedUi(uiDir);
    service = await startService({
      dataDir: path.join(scratch, 'data'),
      uiDir,
      control: true,
      env: { NORVALE_SIMULATOR_WAKE_RATIO: '1' },
    });
    const { child, url } = service;
    const lines = createInterface({ input: child.stdout });
    const waiting = [];
    lines.on('line', (line) => waiting.shift()?.(line));
    const nextLine = () => new Promise((resolve) => waiting.push(resolve));

    const { monitors, session } = await signInAsDemo(url);
    browser = await launchChromium();
    const { page } = await openSignedIn(browser, `${url}/app/home`, session, { viewport: { width: 1280, height: 800 } });
    await page.getByTestId('nav-rail').waitFor();

    /** One arrival after another until one raises a notification; answers its id and when it was raised. */
    let turn = 0;
    async function raise() {
      for (let tries = 0; tries < monitors.length * 10; tries += 1) {
        const monitor = monitors[turn++ % monitors.length];
        const before = Date.now();
        child.stdin.write(`tick ${monitor.id}\n`);
        const answer = await nextLine();
        const ids = JSON.parse(answer.slice(5)).notificationIds;
        if (ids.length > 0) return { id: ids.at(-1), raisedAt: before };
      }
      throw new Error('no notification raised');
    }
    const cardDrawnAt = (id) =>
      page
        .waitForFunction(
          (wanted) => (document.querySelector(`[role=status][data-notification-id="${wanted}"]`) ? performance.timeOrigin + performance.now() : false),
          id,
          { polling: 'raf', timeout: 30_000 },
        )
        .then((handle) => handle.jsonValue());

    // The first event also waits for the channel to connect and the card chunk to load.
    const warm = await raise();
    await cardDrawnAt(warm.id);

    const latencies = [];
    for (let i = 0; i < EVENTS; i += 1) {
      const { id, raisedAt } = await raise();
      latencies.push((await cardDrawnAt(id)) - raisedAt);
    }
    console.log(`${EVENTS} notifications, raised → alert card drawn in the page:`);
    console.log(`  ${summary(latencies)}`);
  } finally {
    await browser?.close();
    await stopService(service);
    rmSync(scratch, { recursive: true, force: true });
  }
}
