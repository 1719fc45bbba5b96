import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';

// The development server hands the API and the realtime channel to a running
// reference service, so the page calls its own origin as it does when the
// service serves the build.
const devService = process.env.NORVALE_SERVICE_URL ?? 'http://127.0.0.1:8787';

// Each language's table comes in two parts: what the signed-out screens and
// start-up show (sign-in, registration, password reset, the service's errors), and the rest, loaded with the first screen that needs it.
// The sign-in screen so downloads a sixth of the table.
const START_PREFIXES = ['auth.', 'brand.', 'http.', 'offline.'];
const START_KEYS = new Set([
  'common.cancel',
  'common.confirm',
  'common.loading',
  'common.screenLoadFailed',
  'common.screenLoadFailedHint',
  'common.sending',
  'common.submitting',
  'share.site',
  'workspace.retry',
]);
const isStartKey = (key: string) => START_KEYS.has(key) || START_PREFIXES.some((prefix) => key.startsWith(prefix));
type TablePart = 'start' | 'rest';

/** `locales/<language>.json?part=start|rest`: the table's texts of that part. */
function translationParts(): Plugin {
  return {
    name: 'norvale-translation-parts',
    enforce: 'pre',
    load(id) {
      const match = /[\\/]src[\\/]i18n[\\/]locales[\\/][\w-]+\.json\?part=(start|rest)$/.exec(id);
      if (!match) return null;
      const file = id.slice(0, id.indexOf('?'));
      this.addWatchFile(file);
      const table = JSON.parse(readFileSync(file, 'utf8')) as Record<string, string>;
      const start = match[1] === 'start';
      const part = Object.fromEntries(Object.entries(table).filter(([key]) => isStartKey(key) === start));
      // Parsed from a string, which engines read faster than the same object as code.
      return `export default JSON.parse(${JSON.stringify(JSON.stringify(part))});`;
    },
  };
}

// How many texts each part of a complete table holds: a part with fewer has
// gaps, and only then does the page fetch English's part to fill them.
const englishTable = new URL('./src/i18n/locales/en.json', import.meta.url);
const englishKeys = Object.keys(JSON.parse(readFileSync(englishTable, 'utf8')) as object);
const translationKeyCounts: Record<TablePart, number> = {
  start: englishKeys.filter(isStartKey).length,
  rest: englishKeys.filter((key) => !isStartKey(key)).length,
};

// The typed shell calls and the desktop bridge are made from the shell's
// command contract whenever Vite or Vitest starts, so that a fresh clone
// builds and tests without a step of its own (`make generate` does the same
// for tsc and ESLint).
const generator = fileURLToPath(new URL('../desktop/tools/generate-commands.mjs', import.meta.url));
const generatedDir = fileURLToPath(new URL('./src/desktop/generated', import.meta.url));
const shellCommands: Plugin = {
  name: 'norvale-shell-commands',
  config() {
    execFileSync(process.execPath, [generator, 'ui', generatedDir], { stdio: 'inherit' });
  },
};

export default defineConfig({
  plugins: [shellCommands, translationParts(), react(), tailwindcss()],
  define: { __TRANSLATION_KEY_COUNTS__: JSON.stringify(translationKeyCounts) },
  resolve: { alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) } },
  server: {
    host: '127.0.0.1',
    port: 5173,
    strictPort: true,
    proxy: { '/api': devService, '/socket.io': { target: devService, ws: true } },
  },
  build: {
    target: 'es2022',
    // Both engines the UI runs in (Chromium, and WebKitGTK from 2.42 in the
    // shell) preload modules themselves; the polyfill was script on the first screen.
    modulePreload: { polyfill: false },
    sourcemap: false,
    rolldownOptions: {
      treeshake: {
        // An area's public file only re-exports (and builds on-demand wrappers);
        // marked free of side effects, a screen's import through it is bound to
        // the module behind it, so a kit piece or model used only by screens that
        // load on demand leaves the start-up chunk with them.
        moduleSideEffects: [{ test: /[\\/]src[\\/](?:[\w-]+[\\/])?[\w-]+[\\/]index\.ts$/, sideEffects: false }],
      },
    },
  },
  test: {
    globals: true,
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}', '*.test.ts'],
    passWithNoTests: true,
    setupFiles: ['./src/test-setup.ts'],
    // Component tests render in jsdom, which is slow beside other work on two
    // cores; the bound is only for a test that hangs.
    testTimeout: 30_000,
    // Worker threads start faster than forked processes, and Vitest's default
    // of one worker fewer than the cores leaves a two-core machine running one
    // file at a time. Tests with no page to render say `@vitest-environment
    // node` and skip building a DOM.
    pool: 'threads',
    maxWorkers: Math.max(2, availableParallelism() - 1),
  },
});
