#!/usr/bin/env node
// Opens a monitor with N developments from a fresh reference service and
// reports, for every round (each in a fresh browser context, or in Chromium's
// place a freshly launched shell with fresh profile folders):
//   - navigation → the overview's developments list drawn (50 rows);
//   - a tab switch from the overview to the Developments tab: until the tab is
//     drawn, and until its first page of 30 rows is drawn (this one includes the
//     tab's deliberate 150 ms pause before it loads and the service call);
//   - the switch from there to the Gate tab and on to the Evidence tab: until each
//     tab is drawn, and until its first page of 30 decisions or items is drawn
//     (again with the 150 ms pause and the service call);
//   - the switch back to the overview until its list is drawn again;
//   - main-thread stalls: long tasks over 50 ms (Chromium only: WebKitGTK has no
//     long-task timing) and, in both engines, requestAnimationFrame gaps over
//     50 ms, each with the phase it fell in;
//   - the page's own performance measures (`performance.measure`, whatever
//     names the UI sets), each with the phase it started in: per engine, the
//     median duration of each name in each phase is printed at the end, which
//     breaks the first load and the switches down in WebKitGTK as in Chromium.
//
// Engines: Debian's headless Chromium, and WebKitGTK inside the shell we ship
// (desktop/build/norvale_desktop, run in a headless session; its embedded UI
// calls the service on its built-in address, 127.0.0.1:8787, so that port must
// be free). Several sizes in one call compare growth under the same load.
//
//   node bench/monitor-timeline.mjs [--sizes 50,500,2000] [--rounds 5]
//                                   [--engines chromium,webkit] [--keep-build DIR]
//
// --keep-build DIR builds the UI into DIR, or reuses the build already there.
// Aim: a tab switch under 100 ms on this machine, no stall over 50 ms.
// Every round is appended as a JSON line, with the commit and the machine's
// load, to $BENCH_RESULTS (default bench/results/monitor-timeline.jsonl).
// Not part of `make test`: timings are measured here, never asserted in tests.
import { execFileSync, spawn } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { cpus, hostname, loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { api, buildServedUi, launchChromium, openSignedIn, root, signInAsDemo, startService, stopService } from './browser.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  if (at >= 0 && args[at + 1] === undefined) throw new Error(`${name} needs a value`);
  return at >= 0 ? args[at + 1] : fallback;
};
const SIZES = option('--sizes', option('--developments', '500')).split(',').map(Number);
const ROUNDS = Number(option('--rounds', '5'));
const ENGINES = option('--engines', 'chromium,webkit').split(',');
const kept = option('--keep-build', null);
for (const size of SIZES) if (!Number.isInteger(size) || size < 50) throw new Error(`a size must be a whole number of at least 50 (the overview's list), not ${size}`);
for (const engine of ENGINES) if (!['chromium', 'webkit'].includes(engine)) throw new Error(`unknown engine ${engine}: chromium or webkit`);
const BENCH_TITLE = 'Timeline benchmark';
// Where the shell's embedded UI looks for its service.
const SHELL_SERVICE_PORT = 8787;
const SHELL_BINARY = process.env.NORVALE_SHELL_BINARY ?? path.join(root, 'desktop/build/norvale_desktop');
const results = process.env.BENCH_RESULTS ?? path.join(root, 'bench/results/monitor-timeline.jsonl');
if (ENGINES.includes('webkit') && !existsSync(SHELL_BINARY)) throw new Error(`no shell at ${SHELL_BINARY}: run 'make build' first, or pass --engines chromium`);

const scratch = mkdtempSync(path.join(tmpdir(), 'norvale-bench-timeline-'));
const uiDir = kept ? path.resolve(kept) : path.join(scratch, 'ui');

const git = (...rest) => {
  try {
    return execFileSync('git', ['-C', root, ...rest], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
};
const stamp = {
  bench: 'monitor-timeline',
  commit: git('rev-parse', '--short=12', 'HEAD'),
  dirty: git('status', '--porcelain', '--untracked-files=no') !== '',
  host: hostname(),
  cpus: cpus().length,
};
const record = (entry) => {
  mkdirSync(path.dirname(results), { recursive: true });
  appendFileSync(results, `${JSON.stringify({ ...stamp, at: new Date().toISOString(), load: loadavg().map((v) => Number(v.toFixed(2))), ...entry })}\n`);
};

function buildUi() {
  if (kept && existsSync(path.join(uiDir, 'index.html'))) return;
  buildServedUi(uiDir);
}

async function portAnswers(port) {
  try {
    await fetch(`http://127.0.0.1:${port}/api/app/init-config`, { signal: AbortSignal.timeout(2000) });
    return true;
  } catch {
    return false;
  }
}

// Runs in the page before the bundle: collects long tasks and frame gaps.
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
  window.__gaps = [];
  let last = performance.now();
  const tick = (now) => {
    if (now - last > 50) window.__gaps.push({ start: last, duration: now - last });
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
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

async function chromiumRound(browser, url, monitorId, session) {
  const { context, page } = await openSignedIn(browser, `${url}/app/monitors?monitor=${encodeURIComponent(monitorId)}`, session, {
    viewport: { width: 1440, height: 900 },
    initScripts: [PAGE_PROBE],
    waitUntil: 'commit',
  });
  try {
    // Page time counts from the navigation's start.
    const navigation = await drawnAt(page, OVERVIEW_ROWS, 50);
    await page.waitForTimeout(300);

    const started = await page.evaluate(() => {
      const link = [...document.querySelectorAll('nav a')].find((a) => /\/developments$/.test(a.getAttribute('href') ?? ''));
      if (!link) throw new Error('no link to the Developments tab on the overview');
      const at = performance.now();
      link.click();
      return at;
    });
    const tab = (await drawnAt(page, '[data-testid="developments-scroll"]', 1)) - started;
    const tabList = (await drawnAt(page, TAB_ROWS, 30)) - started;
    await page.waitForTimeout(300);

    const gateStarted = await clickTab(page, 'Gate');
    const gate = (await drawnAt(page, '[data-testid="decisions-scroll"]', 1)) - gateStarted;
    const gateList = (await drawnAt(page, GATE_ROWS, 30)) - gateStarted;
    await page.waitForTimeout(300);

    const evidenceStarted = await clickTab(page, 'Evidence');
    const evidence = (await drawnAt(page, '[data-testid="evidence-scroll"]', 1)) - evidenceStarted;
    const evidenceList = (await drawnAt(page, EVIDENCE_ROWS, 30)) - evidenceStarted;
    await page.waitForTimeout(300);

    const back = await page.evaluate(() => {
      const link = [...document.querySelectorAll('a')].find((a) => /^\/app\/monitors\?monitor=/.test(a.getAttribute('href') ?? ''));
      if (!link) throw new Error('no back link on the Developments tab');
      const at = performance.now();
      link.click();
      return at;
    });
    const backDrawn = (await drawnAt(page, OVERVIEW_ROWS, 50)) - back;
    await page.waitForTimeout(300);

    // Which phase a stall fell in: the first load, a switch, or the way back.
    const phaseOf = (start) =>
      start < started ? 'load' : start < gateStarted ? 'tab' : start < evidenceStarted ? 'gate' : start < back ? 'evidence' : 'back';
    const [tasks, gaps, measures] = await page.evaluate(() => [
      window.__longTasks,
      window.__gaps,
      performance.getEntriesByType('measure').map((m) => ({ name: m.name, start: m.startTime, duration: m.duration })),
    ]);
    const withPhase = (list) => list.map((item) => ({ ...item, phase: phaseOf(item.start) }));
    return {
      navigation,
      tab,
      tab_list: tabList,
      gate,
      gate_list: gateList,
      evidence,
      evidence_list: evidenceList,
      back: backDrawn,
      long_tasks: tasks === null ? null : withPhase(tasks.filter((task) => task.duration > 50)),
      frame_gaps: withPhase(gaps),
      measures: withPhase(measures),
      probe_from: 0,
    };
  } finally {
    await context.close();
  }
}

/** The same rounds inside the shell, one launch each, read back as JSON lines. */
async function* webkitRounds(monitorId, session) {
  const child = spawn(
    path.join(root, 'scripts/headless-session.sh'),
    ['/usr/bin/python3', path.join(root, 'bench/shell/timeline.py'), SHELL_BINARY, monitorId, session, String(ROUNDS)],
    // The service runs outside the session, so the session keeps the machine's loopback.
    { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, NORVALE_SHARED_NETWORK: '1' } },
  );
  const exited = new Promise((resolve) => child.once('exit', resolve));
  for await (const line of createInterface({ input: child.stdout })) {
    if (line.startsWith('{')) yield JSON.parse(line);
  }
  const code = await exited;
  if (code !== 0) throw new Error(`the shell's timeline run failed with ${code}`);
}

const fmt = (value) => (value === null || value === undefined ? '   -  ' : value.toFixed(0).padStart(6));
const COLUMNS = ['navigation', 'tab', 'tab_list', 'gate', 'gate_list', 'evidence', 'evidence_list', 'back'];
function stalls(list) {
  if (list === null) return 'n/a';
  if (list.length === 0) return 'none';
  const phases = ['load', 'tab', 'gate', 'evidence', 'back'];
  const counts = phases.map((phase) => [phase, list.filter((item) => item.phase === phase).length]).filter(([, n]) => n > 0);
  const longest = Math.max(...list.map((item) => item.duration));
  return `${list.length} (longest ${Math.round(longest)}; ${counts.map(([phase, n]) => `${phase} ${n}`).join(', ')})`;
}
function printRound(size, engine, round, row) {
  console.log(
    `${String(size).padStart(5)} ${engine.padEnd(8)} ${String(round).padStart(3)} ${COLUMNS.map((c) => fmt(row[c])).join(' ')}   long tasks: ${stalls(row.long_tasks)}; frame gaps: ${stalls(row.frame_gaps)}`,
  );
}

let browser;
let service;
const all = [];
try {
  buildUi();
  if (ENGINES.includes('webkit') && (await portAnswers(SHELL_SERVICE_PORT)))
    throw new Error(`something already answers on 127.0.0.1:${SHELL_SERVICE_PORT}; the shell's run needs its own service there`);
  console.log(`load ${loadavg().map((v) => v.toFixed(2)).join(' ')}; times in ms (page time); stalls over 50 ms: count (longest; count per phase)`);
  console.log(` size engine   rnd ${COLUMNS.map((c) => c.slice(0, 6).padStart(6)).join(' ')}`);
  for (const size of SIZES) {
    // The shell's UI dials the fixed port; the same service serves Chromium too.
    service = await startService({
      dataDir: path.join(scratch, `data-${size}`),
      uiDir,
      port: ENGINES.includes('webkit') ? SHELL_SERVICE_PORT : 0,
      args: ['--bench-developments', String(size)],
    });
    const { token, monitors, session } = await signInAsDemo(service.url);
    const bench = monitors.find((m) => m.title === BENCH_TITLE);
    if (!bench) throw new Error(`no monitor "${BENCH_TITLE}" in the demo account; is --bench-developments supported?`);
    const { total } = await api(service.url, 'GET', `/monitors/${bench.id}/developments?recentHours=2160&pageSize=1`, token);
    for (const engine of ENGINES) {
      if (engine === 'chromium') {
        browser ??= await launchChromium();
        for (let round = 1; round <= ROUNDS; round += 1) {
          const row = await chromiumRound(browser, service.url, bench.id, session);
          printRound(size, engine, round, row);
          all.push({ size, engine, ...row });
          record({ size, developments: total, engine, round, ...row });
        }
      } else {
        for await (const { round, ...row } of webkitRounds(bench.id, session)) {
          printRound(size, engine, round, row);
          all.push({ size, engine, ...row });
          record({ size, developments: total, engine, round, ...row });
        }
      }
    }
    await stopService(service);
    service = undefined;
  }

  console.log('\nspread over the rounds (min / median / max), and the longest stall:');
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  };
  let met = true;
  for (const size of SIZES) {
    for (const engine of ENGINES) {
      const rows = all.filter((row) => row.size === size && row.engine === engine);
      const spread = COLUMNS.map((c) => {
        const values = rows.map((row) => row[c]);
        return `${c} ${Math.min(...values).toFixed(0)}/${median(values).toFixed(0)}/${Math.max(...values).toFixed(0)}`;
      });
      const longest = (key) => {
        if (rows.some((row) => row[key] === null)) return 'n/a';
        const durations = rows.flatMap((row) => row[key].map((item) => item.duration));
        return durations.length ? `${durations.length}, longest ${Math.max(...durations).toFixed(0)} ms` : 'none';
      };
      console.log(`  ${size} ${engine}: ${spread.join(', ')}; long tasks ${longest('long_tasks')}; frame gaps ${longest('frame_gaps')}`);
      const switches = ['tab', 'gate', 'evidence'].every((c) => median(rows.map((row) => row[c])) < 100);
      const stalled = rows.some((row) => row.frame_gaps.length > 0 || (row.long_tasks ?? []).length > 0);
      met &&= switches && !stalled;
    }
  }
  const measured = all.filter((row) => (row.measures ?? []).length > 0);
  if (measured.length > 0) {
    console.log('\nthe page\'s performance measures, median duration in ms over the rounds (count per round), by phase:');
    for (const size of SIZES) {
      for (const engine of ENGINES) {
        const rows = measured.filter((row) => row.size === size && row.engine === engine);
        const byKey = new Map();
        for (const row of rows) {
          for (const m of row.measures) {
            const key = `${m.phase}\t${m.name}`;
            if (!byKey.has(key)) byKey.set(key, []);
            byKey.get(key).push(m.duration);
          }
        }
        for (const [key, durations] of [...byKey].sort(([a], [b]) => a.localeCompare(b))) {
          const [phase, name] = key.split('\t');
          console.log(`  ${size} ${engine.padEnd(8)} ${phase.padEnd(8)} ${name.padEnd(40)} ${median(durations).toFixed(1).padStart(8)}  (${(durations.length / rows.length).toFixed(1)})`);
        }
      }
    }
  }
  console.log(`aim (tab switch < 100 ms at the median, no stall > 50 ms in either engine): ${met ? 'met' : 'not met'}`);
  console.log(`appended to ${results}`);
} finally {
  await browser?.close();
  await stopService(service);
  rmSync(scratch, { recursive: true, force: true });
}
