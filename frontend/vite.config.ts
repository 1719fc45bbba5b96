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

// How many texts a complete translation table holds: a table with fewer has
// gaps, and only then does the page fetch English to fill them.
const englishTable = new URL('./src/i18n/locales/en.json', import.meta.url);
const translationKeyCount = Object.keys(JSON.parse(readFileSync(englishTable, 'utf8')) as object).length;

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
  plugins: [shellCommands, react(), tailwindcss()],
  define: { __TRANSLATION_KEY_COUNT__: JSON.stringify(translationKeyCount) },
  resolve: { alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) } },
  server: {
    host: '127.0.0.1',
    port: 5173,
    strictPort: true,
    proxy: { '/api': devService, '/socket.io': { target: devService, ws: true } },
  },
  build: {
    target: 'es2022',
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
