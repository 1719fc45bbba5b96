#!/usr/bin/env node
// The first load of the two screens a start lands on, in Debian's headless
// Chromium against a fresh reference service that serves the build:
//   - the sign-in screen, signed out: navigation → the form drawn, and every
//     long task (over 50 ms) until then and in the half second after;
//   - the home page with a stored session, from a warm service (one visit
//     first, not counted): the document's arrival → the first meaningful paint
//     (today's developments drawn with their count, the board no longer a
//     placeholder), and the long tasks until then.
// Each round runs in a fresh browser context (nothing cached).
//
//   node bench/first-load.mjs [--rounds 5] [--keep-build DIR]
//
// Aims on this machine at rest: no long task over 50 ms on the sign-in screen;
// the home page's first meaningful paint under 1 s after the document.
// Every round is appended as a JSON line, with the commit and the machine's
// load, to $BENCH_RESULTS (default bench/results/first-load.jsonl).
// Not part of `make test`: timings are measured here, never asserted in tests.
import { execFileSync } from "node:child_process";
import {
  appendFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  rmSync,
} from "node:fs";
import { cpus, hostname, loadavg, tmpdir } from "node:os";
import path from "node:path";
import {
  buildServedUi,
  launchChromium,
  root,
  signInAsDemo,
  startService,
  stopService,
} from "./browser.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  if (at >= 0 && args[at + 1] === undefined)
    throw new Error(`${name} needs a value`);
  return at >= 0 ? args[at + 1] : fallback;
};
const ROUNDS = Number(option("--rounds", "5"));
if (!Number.isInteger(ROUNDS) || ROUNDS < 1)
  throw new Error(
    `--rounds must be a whole number of at least 1, not ${ROUNDS}`,
  );
const kept = option("--keep-build", null);
const scratch = mkdtempSync(path.join(tmpdir(), "norvale-bench-first-load-"));
const uiDir = kept ? path.resolve(kept) : path.join(scratch, "ui");
const results =
  process.env.BENCH_RESULTS ??
  path.join(root, "bench/results/first-load.jsonl");

const git = (...rest) => {
  try {
    return execFileSync("git", ["-C", root, ...rest], {
      encoding: "utf8",
    }).trim();
  } catch {
    return "";
  }
};
const stamp = {
  bench: "first-load",
  commit: git("rev-parse", "--short=12", "HEAD"),
  dirty: git("status", "--porcelain", "--untracked-files=no") !== "",
  host: hostname(),
  cpus: cpus().length,
};
const record = (entry) => {
  mkdirSync(path.dirname(results), { recursive: true });
  appendFileSync(
    results,
    `${JSON.stringify({ ...stamp, at: new Date().toISOString(), load: loadavg().map((v) => Number(v.toFixed(2))), ...entry })}\n`,
  );
};

function buildUi() {
  if (kept && existsSync(path.join(uiDir, "index.html"))) return;
  buildServedUi(uiDir);
}

// Runs in the page before the bundle: collects long tasks.
const PAGE_PROBE = () => {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries())
      window.__longTasks.push({
        start: entry.startTime,
        duration: entry.duration,
      });
  }).observe({ type: "longtask", buffered: true });
};

/** Waits, frame by frame, until the test holds and answers the page time of that frame. */
function drawnAt(page, test) {
  return page
    .waitForFunction(`(${test})() ? performance.now() : false`, undefined, {
      polling: "raf",
      timeout: 30_000,
    })
    .then((handle) => handle.jsonValue());
}

const SIGN_IN_DRAWN = () => document.querySelector("form[data-mode]") !== null;
const HOME_DRAWN = () => {
  const heading = document.getElementById("home-developments");
  return (
    heading !== null &&
    heading.querySelector(".animate-pulse") === null &&
    !document.querySelector('[data-testid="home-placeholders"]')
  );
};

async function round(browser, url, { path: where, drawn, session }) {
  const context = await browser.newContext({
    viewport: { width: 1440, height: 900 },
    locale: "en",
  });
  try {
    if (session) {
      await context.addInitScript((record) => {
        localStorage.setItem("norvale_auth", record);
        localStorage.setItem("norvale_web_locale", "en");
      }, session);
    }
    await context.addInitScript(PAGE_PROBE);
    const page = await context.newPage();
    await page.goto(`${url}${where}`, { waitUntil: "commit" });
    const at = await drawnAt(page, drawn);
    await page.waitForTimeout(500);
    const { document: documentAt, tasks } = await page.evaluate(() => ({
      document: performance.getEntriesByType("navigation")[0]?.responseEnd ?? 0,
      tasks: window.__longTasks,
    }));
    return {
      drawn: at,
      after_document: at - documentAt,
      long_tasks: tasks
        .filter((task) => task.duration > 50)
        .map((task) => ({ ...task, before_drawn: task.start < at })),
    };
  } finally {
    await context.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

let browser;
let service;
try {
  buildUi();
  service = await startService({
    dataDir: path.join(scratch, "data"),
    uiDir,
  });
  const { session } = await signInAsDemo(service.url);
  browser = await launchChromium();
  const screens = {
    "sign-in": { path: "/login", drawn: SIGN_IN_DRAWN },
    home: { path: "/app/home", drawn: HOME_DRAWN, session },
  };
  // Warms the service (and the machine's file cache) once per screen; not counted.
  for (const screen of Object.values(screens))
    await round(browser, service.url, screen);

  console.log(
    `load ${loadavg()
      .map((v) => v.toFixed(2))
      .join(" ")}; times in ms`,
  );
  const rows = { "sign-in": [], home: [] };
  for (let n = 1; n <= ROUNDS; n += 1) {
    for (const [name, screen] of Object.entries(screens)) {
      const row = await round(browser, service.url, screen);
      rows[name].push(row);
      record({ screen: name, round: n, ...row });
      const longest = row.long_tasks.length
        ? Math.max(...row.long_tasks.map((task) => task.duration))
        : 0;
      console.log(
        `${name.padEnd(8)} ${String(n).padStart(3)}  drawn ${row.drawn.toFixed(0).padStart(5)}  after the document ${row.after_document.toFixed(0).padStart(5)}  long tasks ${row.long_tasks.length} (longest ${longest.toFixed(0)})`,
      );
    }
  }
  console.log("\nmedians over the rounds:");
  for (const [name, list] of Object.entries(rows)) {
    const longest = list.map((row) =>
      Math.max(0, ...row.long_tasks.map((task) => task.duration)),
    );
    console.log(
      `  ${name}: drawn ${median(list.map((row) => row.drawn)).toFixed(0)} ms, after the document ${median(list.map((row) => row.after_document)).toFixed(0)} ms, longest task ${median(longest).toFixed(0)} ms (max ${Math.max(...longest).toFixed(0)})`,
    );
  }
  console.log(`appended to ${results}`);
} finally {
  await browser?.close();
  await stopService(service);
  rmSync(scratch, { recursive: true, force: true });
}
