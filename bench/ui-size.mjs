#!/usr/bin/env node
// What the UI costs before its first screen, per UI language, raw and after
// Brotli at the highest quality (as the shell's asset table stores them; the
// shell transfers nothing, and parse cost follows the raw size).
//
// The first screen: a signed-out first visit, the sign-in screen, opened in
// Debian's headless Chromium with a browser language of each UI language.
// Counted is every request the page makes until that screen is drawn with its
// fonts and images: the document, the entry script and the chunks it imports,
// the language table the document awaits before its first render, style
// sheets (in a browser the web-font sheet among them) and the screen's images.
// Requests to other hosts are listed apart: this machine may not reach them.
// The first screen is opened once more as inside the desktop shell (its
// bridge present before the document's scripts run, as the shell injects
// it), where the list of other hosts must be empty: the shell draws with the
// installed fonts and waits on no web-font service.
//
// The static import graph (what the entry pulls in whatever the language) and
// the chunks loaded on demand are listed too: route splitting works on them.
//
//   node bench/ui-size.mjs                   print the sizes
//   node bench/ui-size.mjs --check           also exit 1 when a language's first-screen JS is over budget
//                                            or the shell's first screen asks another host
//   node bench/ui-size.mjs --keep-build DIR  build into DIR, or reuse the build already there
//
// Budget: 150 KB of JavaScript (Brotli) before the first screen, in every UI language.
// Every figure is appended as a JSON line, with the commit and the machine's
// load, to $BENCH_RESULTS (default bench/results/ui-size.jsonl).
import { execFileSync } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { cpus, hostname, loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { frontend, launchChromium, root } from './browser.mjs';

const BUDGET_JS = 150 * 1024;
const LANGUAGES = ['en', 'zh-CN', 'ja', 'ko'];

const args = process.argv.slice(2);
const keepAt = args.indexOf('--keep-build');
const kept = keepAt >= 0 ? path.resolve(args[keepAt + 1] ?? '') : null;
if (keepAt >= 0 && !args[keepAt + 1]) throw new Error('--keep-build needs a folder');
const out = kept ?? mkdtempSync(path.join(tmpdir(), 'norvale-ui-size-'));
const results = process.env.BENCH_RESULTS ?? path.join(root, 'bench/results/ui-size.jsonl');

const git = (...rest) => {
  try {
    return execFileSync('git', ['-C', root, ...rest], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
};
const stamp = {
  bench: 'ui-size',
  at: new Date().toISOString(),
  commit: git('rev-parse', '--short=12', 'HEAD'),
  dirty: git('status', '--porcelain', '--untracked-files=no') !== '',
  host: hostname(),
  cpus: cpus().length,
  load: loadavg().map((value) => Number(value.toFixed(2))),
};
const record = (entry) => {
  mkdirSync(path.dirname(results), { recursive: true });
  appendFileSync(results, `${JSON.stringify({ ...stamp, ...entry })}\n`);
};

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png', '.webp': 'image/webp', '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.woff2': 'font/woff2' };

/** Serves the build as the service does: files as they are, every other path the document. */
function serve(dir) {
  const server = createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
    let file = path.join(dir, pathname);
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) file = path.join(dir, 'index.html');
    response.writeHead(200, { 'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sizes = new Map();
/** Raw and Brotli bytes of a file of the build. */
function sizeOf(file) {
  if (!sizes.has(file)) {
    const bytes = readFileSync(path.join(out, file));
    const brotli = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    sizes.set(file, { raw: bytes.length, brotli });
  }
  return sizes.get(file);
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1).padStart(7)} KB`;
const sum = (files) => files.reduce((acc, file) => ({ raw: acc.raw + sizeOf(file).raw, brotli: acc.brotli + sizeOf(file).brotli }), { raw: 0, brotli: 0 });
function table(title, files) {
  console.log(`\n${title}`);
  for (const file of [...files].sort()) {
    const { raw, brotli } = sizeOf(file);
    console.log(`  ${file.padEnd(48)} ${kb(raw)} raw ${kb(brotli)} brotli`);
  }
  const total = sum([...files]);
  console.log(`  ${'total'.padEnd(48)} ${kb(total.raw)} raw ${kb(total.brotli)} brotli`);
  return total;
}

let server;
let browser;
try {
  if (!kept || !existsSync(path.join(out, '.vite/manifest.json'))) {
    execFileSync('npx', ['vite', 'build', '--outDir', out, '--emptyOutDir', '--manifest', '--logLevel', 'warn'], {
      cwd: frontend,
      stdio: 'inherit',
    });
  }
  const manifest = JSON.parse(readFileSync(path.join(out, '.vite/manifest.json'), 'utf8'));
  const entries = Object.entries(manifest).filter(([, chunk]) => chunk.isEntry);
  if (entries.length === 0) throw new Error(`no entry chunk in ${path.join(out, '.vite/manifest.json')}`);
  const languageTables = new Map(
    Object.values(manifest)
      .map((chunk) => [chunk.file, /locales\/([\w-]+)\.json(?:\?.*)?$/.exec(chunk.src ?? '')?.[1]])
      .filter(([, language]) => language),
  );

  // The static import graph: loaded at once whatever the language.
  const staticJs = new Set();
  const staticCss = new Set();
  const visit = (key) => {
    const chunk = manifest[key];
    if (!chunk || staticJs.has(chunk.file)) return;
    staticJs.add(chunk.file);
    for (const css of chunk.css ?? []) staticCss.add(css);
    for (const imported of chunk.imports ?? []) visit(imported);
  };
  for (const [key] of entries) visit(key);
  const lazyJs = Object.values(manifest)
    .map((chunk) => chunk.file)
    .filter((file) => file.endsWith('.js') && !staticJs.has(file));
  const staticJsTotal = table('JavaScript imported statically by the entry', staticJs);
  const staticCssTotal = table('CSS of the entry', staticCss);
  const lazyTotal = table('JavaScript loaded on demand', lazyJs);
  record({ figure: 'static-graph', js: staticJsTotal, css: staticCssTotal, lazy_js: lazyTotal });

  // The first screen, per language.
  server = await serve(out);
  const origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launchChromium();
  const summary = [];
  /** Opens the first screen; `shell` gives the page the desktop shell's bridge (a stand-in) first. */
  const openFirstScreen = async (language, { shell = false } = {}) => {
    const context = await browser.newContext({ locale: language, viewport: { width: 1280, height: 800 } });
    if (shell) {
      await context.addInitScript(() => {
        window.__NORVALE__ = {
          invoke: (cmd) => Promise.reject(new Error(`${cmd}: no shell in the benchmark`)),
          listen: () => Promise.resolve(() => {}),
        };
      });
    }
    const page = await context.newPage();
    const external = [];
    // Other hosts are left out of the sizes; cut them off so that an offline
    // machine does not wait for them, and name them.
    await page.route(
      (url) => !url.href.startsWith(origin),
      (route) => {
        external.push({ url: route.request().url(), type: route.request().resourceType() });
        return route.abort();
      },
    );
    // Every request the page starts until its first screen is drawn; the
    // browser's own (its favicon, the web manifest) are no part of the screen.
    const requested = [];
    page.on('request', (request) => {
      if (!['manifest', 'other'].includes(request.resourceType())) requested.push(request.url());
    });
    await page.goto(`${origin}/`, { waitUntil: 'commit' });
    await page.locator('form[data-mode]').waitFor({ state: 'visible', timeout: 60_000 });
    await page.evaluate(async () => {
      await document.fonts.ready;
      await Promise.all([...document.images].map((image) => (image.complete ? null : image.decode().catch(() => null))));
    });
    const lang = await page.evaluate(() => document.documentElement.lang);
    await context.close();
    return { lang, loaded: [...requested], external };
  };

  for (const language of LANGUAGES) {
    const { lang, loaded, external } = await openFirstScreen(language);

    const files = { html: [], js: [], table: [], css: [], image: [], other: [] };
    for (const name of loaded) {
      const url = new URL(name);
      if (url.origin !== origin) continue;
      const file = url.pathname === '/' ? 'index.html' : url.pathname.replace(/^\//, '');
      if (!existsSync(path.join(out, file))) continue;
      const kind = file.endsWith('.html')
        ? 'html'
        : languageTables.has(file)
          ? 'table'
          : file.endsWith('.js')
            ? 'js'
            : file.endsWith('.css')
              ? 'css'
              : /\.(png|webp|svg|jpe?g|avif)$/.test(file)
                ? 'image'
                : 'other';
      if (!files[kind].includes(file)) files[kind].push(file);
    }
    const js = sum([...files.js, ...files.table]);
    const all = sum(Object.values(files).flat());
    const row = {
      language,
      document_lang: lang,
      html: sum(files.html),
      js: sum(files.js),
      language_table: sum(files.table),
      js_with_table: js,
      css: sum(files.css),
      images: sum(files.image),
      other: sum(files.other),
      total: all,
      files,
      external,
    };
    summary.push(row);
    record({ figure: 'first-screen', ...row, budget_js_brotli: BUDGET_JS, within: js.brotli <= BUDGET_JS });
  }

  console.log('\nFirst screen (signed out, sign-in screen), everything it waits for:');
  const cell = ({ raw, brotli }) => `${(raw / 1024).toFixed(1).padStart(6)} / ${(brotli / 1024).toFixed(1).padStart(5)}`;
  console.log(`  ${'language'.padEnd(9)}${['JS', 'lang table', 'JS+table', 'CSS', 'images', 'HTML', 'total'].map((h) => h.padStart(16)).join('')}   (KB raw / Brotli)`);
  for (const row of summary) {
    const cells = [row.js, row.language_table, row.js_with_table, row.css, row.images, row.html, row.total].map((c) => cell(c).padStart(16));
    console.log(`  ${row.language.padEnd(9)}${cells.join('')}`);
  }
  for (const row of summary) {
    const extra = [...row.files.image, ...row.files.other, ...row.files.table];
    if (extra.length) console.log(`  ${row.language}: ${extra.join(', ')}`);
  }
  const externals = [...new Set(summary.flatMap((row) => row.external.map((e) => `${e.type} ${e.url}`)))];
  if (externals.length) {
    console.log('  on other hosts in a browser (not counted; size unknown from here):');
    for (const line of externals) console.log(`    ${line}`);
  }
  const inShell = await openFirstScreen('zh-CN', { shell: true });
  record({ figure: 'shell-first-screen', language: 'zh-CN', external: inShell.external });
  console.log(`  on other hosts inside the shell: ${inShell.external.length ? '' : 'none'}`);
  for (const { type, url } of inShell.external) console.log(`    ${type} ${url}`);
  const over = summary.filter((row) => row.js_with_table.brotli > BUDGET_JS);
  console.log(
    `\nbudget ${BUDGET_JS / 1024} KB of JS (Brotli) before the first screen: ${over.length ? `OVER in ${over.map((row) => `${row.language} (${kb(row.js_with_table.brotli).trim()})`).join(', ')}` : 'within in every language'}`,
  );
  console.log(`appended to ${results}`);
  if ((over.length || inShell.external.length) && args.includes('--check')) process.exitCode = 1;
} finally {
  await browser?.close();
  server?.close();
  if (!kept) rmSync(out, { recursive: true, force: true });
}
