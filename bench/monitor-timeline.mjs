#!/usr/bin/env node
// Opens a monitor with 500 developments from a fresh reference service in Debian's
// headless Chromium and reports, as the median of several rounds:
//   - navigation → the overview's developments list drawn (50 rows);
//   - a tab switch from the overview to the Developments tab: until the tab is
//     drawn, and until its first page of 30 rows is drawn (this one includes the
//     tab's deliberate 150 ms pause before it loads and the service call);
//   - the switch from there to the Gate tab and on to the Evidence tab: until each
//     tab is drawn, and until its first page of 30 decisions or items is drawn
//     (again with the 150 ms pause and the service call);
//   - the switch back to the overview until its list is drawn again;
//   - every long task over 50 ms seen during the rounds.
//
//   node bench/monitor-timeline.mjs [--developments 500] [--rounds 5] [--keep-build DIR]
//
// Aim: a tab switch under 100 ms on this machine, no long task over 50 ms.
// Not part of `make test`: timings are measured here, never asserted in tests.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumLaunchOptions } from '../frontend/e2e/chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const frontend = path.join(root, 'frontend');
const { chromium } = createRequire(path.join(frontend, 'package.json'))('playwright-core');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && args[at + 1] !== undefined ? args[at + 1] : fallback;
};
const DEVELOPMENTS = Number(option('--developments', '500'));
const ROUNDS = Number(option('--rounds', '5'));
const BENCH_TITLE = 'Timeline benchmark';

const scratch = mkdtempSync(path.join(tmpdir(), 'norvale-bench-timeline-'));
const uiDir = path.join(scratch, 'ui');
const dataDir = path.join(scratch, 'data');

function buildUi() {
  // A relative API base: the service serves this build itself, on one origin.
  execFileSync('npx', ['vite', 'build', '--outDir', uiDir, '--emptyOutDir', '--logLevel', 'warn'], {
    cwd: frontend,
    stdio: 'inherit',
    env: { ...process.env, VITE_API_BASE_URL: '/api' },
  });
}

function startService() {
  const child = spawn(
    process.execPath,
    [
      path.join(root, 'service/scripts/start-test-server.mjs'),
      ...['--port', '0', '--data', dataDir, '--seed', 'demo', '--bench-developments', String(DEVELOPMENTS)],
    ],
    { env: { ...process.env, NORVALE_QUIET: '1', NORVALE_UI_DIR: uiDir }, stdio: ['ignore', 'pipe', 'inherit'] },
  );
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`service did not start within 90 s: ${out}`)), 90_000);
    child.stdout.on('data', (chunk) => {
      out += chunk.toString();
      const match = /NORVALE_SERVICE_URL=(\S+)/.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve({ url: match[1], child });
      }
    });
    child.on('exit', (code) => reject(new Error(`service exited with ${code}: ${out}`)));
  });
}

async function api(url, method, pathName, token, body) {
  const response = await fetch(`${url}/api${pathName}`, {
    method,
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = await response.json();
  if (payload.code !== 200) throw new Error(`${method} ${pathName} failed: ${payload.message}`);
  return payload.data;
}

// Runs in the page before the bundle: collects long tasks.
const PAGE_PROBE = () => {
  window.__longTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longTasks.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ type: 'longtask', buffered: true });
  } catch {
    // No long-task timing in this browser: the report says so.
    window.__longTasks = null;
  }
};

/** Waits, frame by frame, until `count` rows match and answers the page time of that frame. */
function drawnAt(page, selector, count) {
  return page
    .waitForFunction(
      ([sel, n]) => (document.querySelectorAll(sel).length >= n ? performance.now() : false),
      [selector, count],
      { polling: 'raf', timeout: 30_000 },
    )
    .then((handle) => handle.jsonValue());
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

const OVERVIEW_ROWS = '[aria-labelledby="overview-developments"] [data-development-id]';
const TAB_ROWS = '[data-testid="developments-scroll"] [data-development-id]';
const GATE_ROWS = '[data-testid="decisions-scroll"] [data-testid="gate-decision"]';
const EVIDENCE_ROWS = '[data-testid="evidence-scroll"] [data-testid="evidence-item"]';

/** Clicks the tab button with this label in the tab frame and answers the page time of the click. */
function clickTab(page, label) {
  return page.evaluate((name) => {
    const button = [...document.querySelectorAll('[role="group"] button')].find((b) => b.textContent?.trim() === name);
    if (!button) throw new Error(`no tab "${name}" in the tab frame`);
    const at = performance.now();
    button.click();
    return at;
  }, label);
}

let service;
let browser;
try {
  buildUi();
  service = await startService();
  const login = await api(service.url, 'POST', '/auth/login', undefined, {
    account: 'demo@norvale.local',
    password: 'norvale-demo',
  });
  const token = login.access_token;
  const monitors = await api(service.url, 'GET', '/monitors?recentHours=168', token);
  const bench = monitors.find((m) => m.title === BENCH_TITLE);
  if (!bench) throw new Error(`no monitor "${BENCH_TITLE}" in the demo account; is --bench-developments supported?`);
  const { total } = await api(service.url, 'GET', `/monitors/${bench.id}/developments?recentHours=2160&pageSize=1`, token);
  const user = login.user;
  const session = JSON.stringify({
    token,
    user: { id: String(user.id ?? user._id), email: user.email, username: user.username, timeZone: user.timeZone, locale: 'en' },
  });

  browser = await chromium.launch(chromiumLaunchOptions);
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  await context.addInitScript(
    ([record]) => {
      localStorage.setItem('norvale_auth', record);
      localStorage.setItem('norvale_web_locale', 'en');
    },
    [session],
  );
  await context.addInitScript(PAGE_PROBE);

  const navigation = [];
  const tabDrawn = [];
  const tabListDrawn = [];
  const backDrawn = [];
  const gateDrawn = [];
  const gateListDrawn = [];
  const evidenceDrawn = [];
  const evidenceListDrawn = [];
  const longTasks = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const page = await context.newPage();
    await page.goto(`${service.url}/app/monitors?monitor=${encodeURIComponent(bench.id)}`, { waitUntil: 'commit' });
    // Page time counts from the navigation's start.
    navigation.push(await drawnAt(page, OVERVIEW_ROWS, 50));
    await page.waitForTimeout(300);

    const started = await page.evaluate(() => {
      const link = [...document.querySelectorAll('nav a')].find((a) => /\/developments$/.test(a.getAttribute('href') ?? ''));
      if (!link) throw new Error('no link to the Developments tab on the overview');
      const at = performance.now();
      link.click();
      return at;
    });
    const tabAt = await drawnAt(page, '[data-testid="developments-scroll"]', 1);
    const listAt = await drawnAt(page, TAB_ROWS, 30);
    tabDrawn.push(tabAt - started);
    tabListDrawn.push(listAt - started);
    await page.waitForTimeout(300);

    const gateStarted = await clickTab(page, 'Gate');
    gateDrawn.push((await drawnAt(page, '[data-testid="decisions-scroll"]', 1)) - gateStarted);
    gateListDrawn.push((await drawnAt(page, GATE_ROWS, 30)) - gateStarted);
    await page.waitForTimeout(300);

    const evidenceStarted = await clickTab(page, 'Evidence');
    evidenceDrawn.push((await drawnAt(page, '[data-testid="evidence-scroll"]', 1)) - evidenceStarted);
    evidenceListDrawn.push((await drawnAt(page, EVIDENCE_ROWS, 30)) - evidenceStarted);
    await page.waitForTimeout(300);

    const back = await page.evaluate(() => {
      const link = [...document.querySelectorAll('a')].find((a) => /^\/app\/monitors\?monitor=/.test(a.getAttribute('href') ?? ''));
      if (!link) throw new Error('no back link on the Developments tab');
      const at = performance.now();
      link.click();
      return at;
    });
    backDrawn.push((await drawnAt(page, OVERVIEW_ROWS, 50)) - back);
    await page.waitForTimeout(300);

    const tasks = await page.evaluate(() => window.__longTasks);
    if (tasks === null) longTasks.push(null);
    else {
      // Which phase each long task fell in: the first load, the switch to the tab, or the way back.
      const phaseOf = (start) =>
        start < started ? 'load' : start < gateStarted ? 'tab' : start < evidenceStarted ? 'gate' : start < back ? 'evidence' : 'back';
      longTasks.push(...tasks.filter((task) => task.duration > 50).map((task) => ({ ...task, phase: phaseOf(task.start) })));
    }
    await page.close();
  }

  const unsupported = longTasks.includes(null);
  const longest = longTasks.filter(Boolean).reduce((max, task) => Math.max(max, task.duration), 0);
  console.log(`monitor "${BENCH_TITLE}" with ${total} developments, ${ROUNDS} rounds (median):`);
  console.log(`  navigation → overview list drawn (50 rows):  ${ms(median(navigation))}`);
  console.log(`  tab switch → Developments tab drawn:          ${ms(median(tabDrawn))}`);
  console.log(`  tab switch → its 30 rows drawn:               ${ms(median(tabListDrawn))} (includes the 150 ms pause and the service call)`);
  console.log(`  tab switch → Gate tab drawn:                  ${ms(median(gateDrawn))}`);
  console.log(`  tab switch → its 30 decisions drawn:          ${ms(median(gateListDrawn))} (includes the 150 ms pause and the service call)`);
  console.log(`  tab switch → Evidence tab drawn:              ${ms(median(evidenceDrawn))}`);
  console.log(`  tab switch → its 30 items drawn:              ${ms(median(evidenceListDrawn))} (includes the 150 ms pause and the service call)`);
  console.log(`  back to the overview → its list drawn:       ${ms(median(backDrawn))}`);
  if (unsupported) console.log('  long tasks: not reported by this browser');
  else {
    console.log(`  long tasks over 50 ms: ${longTasks.length}${longTasks.length ? `, longest ${ms(longest)}` : ''}`);
    const phaseNames = { load: 'the first load', tab: 'the tab switch', gate: 'the switch to Gate', evidence: 'the switch to Evidence', back: 'the way back' };
    for (const phase of ['load', 'tab', 'gate', 'evidence', 'back']) {
      const inPhase = longTasks.filter((task) => task.phase === phase);
      if (inPhase.length === 0) continue;
      const durations = inPhase.map((task) => Math.round(task.duration)).join(', ');
      console.log(`    during ${phaseNames[phase]}: ${durations} ms`);
    }
  }
  const tabOk = [tabDrawn, gateDrawn, evidenceDrawn].every((drawn) => median(drawn) < 100);
  console.log(`  aim (tab switch < 100 ms, no long task > 50 ms): ${tabOk && !unsupported && longTasks.length === 0 ? 'met' : 'not met'}`);
} finally {
  await browser?.close();
  service?.child.kill('SIGTERM');
  rmSync(scratch, { recursive: true, force: true });
}
