// The bridge's page scripts (src/platform/linux/page/*.js) are plain browser
// scripts run in the web view, and the command generator (tools/*.mjs) a
// Node script; they are checked with the UI's ESLint and its recommended
// rules, taken from the UI's own installation.
import { createRequire } from 'node:module';

const fromFrontend = createRequire(new URL('../frontend/package.json', import.meta.url));
const js = fromFrontend('@eslint/js');
const globals = fromFrontend('globals');

export default [
  {
    files: ['src/platform/linux/page/*.js'],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      globals: { ...globals.browser },
    },
  },
  {
    files: ['tools/*.mjs'],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: { ...globals.node },
    },
  },
];
