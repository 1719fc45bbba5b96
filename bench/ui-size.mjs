#!/usr/bin/env node
// Builds the UI into a scratch folder and prints what a first visit downloads:
// the entry script with every chunk it imports statically, and their style
// sheets, each compressed with Brotli at the highest quality (as the shell's
// asset table stores them). Screens loaded on demand are listed apart.
//
//   node bench/ui-size.mjs            print the sizes
//   node bench/ui-size.mjs --check    also exit 1 when the initial JS is over budget
//
// Budget: 150 KB of initial JavaScript after compression.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const BUDGET_JS = 150 * 1024;
const frontend = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../frontend');
const out = mkdtempSync(path.join(tmpdir(), 'norvale-ui-size-'));

try {
  execFileSync('npx', ['vite', 'build', '--outDir', out, '--emptyOutDir', '--manifest', 'manifest.json', '--logLevel', 'warn'], {
    cwd: frontend,
    stdio: 'inherit',
  });
  const manifest = JSON.parse(readFileSync(path.join(out, 'manifest.json'), 'utf8'));
  const entries = Object.entries(manifest).filter(([, chunk]) => chunk.isEntry);
  if (entries.length === 0) throw new Error(`no entry chunk in ${path.join(out, 'manifest.json')}`);

  const brotli = (file) =>
    brotliCompressSync(readFileSync(path.join(out, file)), {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11 },
    }).length;
  const raw = (file) => readFileSync(path.join(out, file)).length;

  // Everything reachable from the entries through static imports loads at once.
  const initialJs = new Set();
  const initialCss = new Set();
  const visit = (key) => {
    const chunk = manifest[key];
    if (!chunk || initialJs.has(chunk.file)) return;
    initialJs.add(chunk.file);
    for (const css of chunk.css ?? []) initialCss.add(css);
    for (const imported of chunk.imports ?? []) visit(imported);
  };
  for (const [key] of entries) visit(key);

  const lazyJs = new Set();
  const lazyCss = new Set();
  for (const chunk of Object.values(manifest)) {
    if (chunk.file.endsWith('.js') && !initialJs.has(chunk.file)) lazyJs.add(chunk.file);
    for (const css of chunk.css ?? []) if (!initialCss.has(css)) lazyCss.add(css);
  }

  const kb = (bytes) => `${(bytes / 1024).toFixed(1).padStart(7)} KB`;
  const table = (title, files) => {
    let totalRaw = 0;
    let totalBr = 0;
    console.log(`\n${title}`);
    for (const file of [...files].sort()) {
      const [r, b] = [raw(file), brotli(file)];
      totalRaw += r;
      totalBr += b;
      console.log(`  ${file.padEnd(48)} ${kb(r)} raw ${kb(b)} brotli`);
    }
    console.log(`  ${'total'.padEnd(48)} ${kb(totalRaw)} raw ${kb(totalBr)} brotli`);
    return totalBr;
  };

  const js = table('Initial JavaScript', initialJs);
  const css = table('Initial CSS', initialCss);
  table('JavaScript loaded on demand', lazyJs);
  if (lazyCss.size) table('CSS loaded on demand', lazyCss);

  const within = js <= BUDGET_JS;
  console.log(
    `\ninitial JS ${kb(js).trim()} brotli, initial CSS ${kb(css).trim()} brotli; budget ${BUDGET_JS / 1024} KB JS: ${within ? 'within' : 'OVER'}`,
  );
  if (!within && process.argv.includes('--check')) process.exitCode = 1;
} finally {
  rmSync(out, { recursive: true, force: true });
}
