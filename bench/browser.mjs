// What the browser benchmarks share: Debian's Chromium started through
// Playwright (never a downloaded browser), a fresh reference service that
// serves a build of the UI itself (one origin, so nothing else on the machine
// is ever reached), the demo user signed in on it, and a page opened with that
// session already stored.
import { execFileSync, spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumLaunchOptions } from '../frontend/e2e/chromium.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const frontend = path.join(root, 'frontend');
const { chromium } = createRequire(path.join(frontend, 'package.json'))('playwright-core');

const DEMO = { account: 'demo@norvale.local', password: 'norvale-demo' };

export function launchChromium() {
  return chromium.launch(chromiumLaunchOptions);
}

/** Builds the UI into `outDir` for the service to serve, with a relative API base (its own origin). */
export function buildServedUi(outDir) {
  execFileSync('npx', ['vite', 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn'], {
    cwd: frontend,
    stdio: 'inherit',
    env: { ...process.env, VITE_API_BASE_URL: '/api' },
  });
}

/**
 * Starts the service's test server with the demo data and answers its address
 * and process. Port 0 (the default) lets the system pick a free one. With
 * `control`, stdin takes control lines and stdout (paused once the address is
 * read) carries their answers.
 */
export function startService({ dataDir, uiDir, port = 0, control = false, args = [], env = {} }) {
  const child = spawn(
    process.execPath,
    [
      path.join(root, 'service/scripts/start-test-server.mjs'),
      ...(control ? ['--control'] : []),
      ...['--port', String(port), '--data', dataDir, '--seed', 'demo'],
      ...args,
    ],
    {
      env: { ...process.env, NORVALE_QUIET: '1', NORVALE_UI_DIR: uiDir, ...env },
      stdio: [control ? 'pipe' : 'ignore', 'pipe', 'inherit'],
    },
  );
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`service did not start within 120 s: ${out}`)), 120_000);
    const onData = (chunk) => {
      out += chunk.toString();
      const match = /NORVALE_SERVICE_URL=(\S+)/.exec(out);
      if (!match) return;
      clearTimeout(timer);
      child.stdout.off('data', onData);
      // Control answers wait for the caller's reader; anything else is let through unread.
      if (control) child.stdout.pause();
      resolve({ url: match[1], child });
    };
    child.stdout.on('data', onData);
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`service exited with ${code}: ${out}`));
    });
  });
}

export async function stopService(service) {
  if (!service || service.child.exitCode !== null) return;
  const exited = new Promise((resolve) => service.child.once('exit', resolve));
  service.child.kill('SIGTERM');
  await exited;
}

/** One call to the service's API; fails with the service's message unless the envelope says 200. */
export async function api(url, method, pathName, token, body) {
  const response = await fetch(`${url}/api${pathName}`, {
    method,
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = await response.json();
  if (payload.code !== 200) throw new Error(`${method} ${pathName} failed: ${payload.message}`);
  return payload.data;
}

/** Signs the demo user in: its token, its monitors and the session record the UI stores. */
export async function signInAsDemo(url) {
  const login = await api(url, 'POST', '/auth/login', undefined, DEMO);
  const token = login.access_token;
  const monitors = await api(url, 'GET', '/monitors?recentHours=168', token);
  const user = login.user;
  const session = JSON.stringify({
    token,
    user: { id: String(user.id ?? user._id), email: user.email, username: user.username, timeZone: user.timeZone, locale: 'en' },
  });
  return { token, monitors, session };
}

/**
 * Opens `address` in a fresh browser context whose pages find `session` and
 * English stored; `initScripts` run in every page before its own scripts.
 * Answers the context (the caller closes it) and the page.
 */
export async function openSignedIn(browser, address, session, { viewport, initScripts = [], waitUntil = 'load' } = {}) {
  const context = await browser.newContext({ viewport });
  await context.addInitScript(
    ([record]) => {
      localStorage.setItem('norvale_auth', record);
      localStorage.setItem('norvale_web_locale', 'en');
    },
    [session],
  );
  try {
    for (const script of initScripts) await context.addInitScript(script);
    const page = await context.newPage();
    await page.goto(address, { waitUntil });
    return { context, page };
  } catch (error) {
    await context.close();
    throw error;
  }
}
