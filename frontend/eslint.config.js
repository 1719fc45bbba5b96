import js from '@eslint/js';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import importX, { createNodeResolver } from 'eslint-plugin-import-x';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const srcDir = path.join(path.dirname(fileURLToPath(import.meta.url)), 'src');

/**
 * Dependencies flow one way: the application (routes, guards, start-up) uses
 * the screens' areas, which use the shared areas; a shared area never reaches
 * up. `import-x/no-cycle` keeps the areas of one layer from leaning on each
 * other in a ring.
 */
const SHARED_AREAS = [
  'kit',
  'api',
  'query',
  'session',
  'i18n',
  'desktop',
  'theme',
  'realtime',
  'paths',
  'onboarding',
  'layout',
  'quiet',
  'monitorModel',
  'inbox',
  'feed',
  'feedback',
  'reports',
  'share',
  'update',
];
const SCREEN_AREAS = ['account', 'frame', 'monitors', 'notifications'];
const inSrc = (areas) => areas.map((area) => `./src/${area}`);
const directionZones = [
  {
    target: inSrc([...SHARED_AREAS, ...SCREEN_AREAS]),
    from: './src/app',
    message: 'Only the start-up file uses the application area; move what is shared into a lower area.',
  },
  {
    target: inSrc(SHARED_AREAS),
    from: inSrc(SCREEN_AREAS),
    message: 'A shared area does not use a screen area; move what is shared into a shared area.',
  },
];

// Folders whose sub-folders are areas of their own (src/monitors/home, …).
const NESTED_AREA_PARENTS = new Set(['monitors']);

/** The area of a path relative to src/ ('' for files at the top of src/). */
function areaOf(relative) {
  const parts = relative.split('/').filter(Boolean);
  if (parts.length <= 1 && /\.[a-z]+$/i.test(parts[0] ?? '')) return '';
  if (NESTED_AREA_PARENTS.has(parts[0]) && parts.length >= 2 && !/\.[a-z]+$/i.test(parts[1])) {
    return `${parts[0]}/${parts[1]}`;
  }
  return parts[0] ?? '';
}

/**
 * Every area (one folder under src/) is reached by the others only through its
 * public file: `@/<area>`, never `@/<area>/<file>`, and never by a relative path
 * that climbs out of the area. A small local rule instead of an import resolver
 * plug-in: it looks at the import texts alone, which keeps lint fast.
 */
const areaBoundaries = {
  meta: {
    type: 'problem',
    messages: {
      deep: "Import '{{source}}' reaches inside area '{{area}}': import '@/{{area}}' instead.",
      relative: "Relative import '{{source}}' leaves the area: import '@/{{area}}' instead.",
    },
    schema: [],
  },
  create(context) {
    const file = context.physicalFilename ?? context.filename;
    const fromSrc = path.relative(srcDir, file);
    const insideSrc = !fromSrc.startsWith('..') && !path.isAbsolute(fromSrc);
    const ownArea = insideSrc ? areaOf(fromSrc.split(path.sep).join('/')) : null;

    function check(node) {
      const source = node.source;
      if (!source || source.type !== 'Literal' || typeof source.value !== 'string') return;
      const spec = source.value;
      if (spec.startsWith('@/')) {
        const target = spec.slice(2);
        const area = areaOf(target);
        if (area === '' || area === ownArea) return;
        if (target.replace(/\/$/, '') !== area) {
          context.report({ node: source, messageId: 'deep', data: { source: spec, area } });
        }
        return;
      }
      if (!spec.startsWith('.')) return;
      const resolved = path.relative(srcDir, path.resolve(path.dirname(file), spec));
      if (resolved.startsWith('..') || path.isAbsolute(resolved)) return;
      const area = areaOf(resolved.split(path.sep).join('/'));
      if (area !== '' && area !== ownArea) {
        context.report({ node: source, messageId: 'relative', data: { source: spec, area } });
      }
    }

    return {
      ImportDeclaration: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
      ImportExpression: check,
    };
  },
};

export default tseslint.config(
  { ignores: ['dist', 'dist-gallery', 'node_modules', 'test-results'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser, ...globals.node } },
    plugins: {
      'react-hooks': reactHooks,
      'import-x': importX,
      norvale: { rules: { 'area-boundaries': areaBoundaries } },
    },
    settings: {
      ...importX.flatConfigs.typescript.settings,
      'import-x/resolver-next': [
        createNodeResolver({
          extensions: ['.ts', '.tsx', '.js', '.mjs', '.json'],
          alias: { '@': [srcDir] },
        }),
      ],
    },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
      'norvale/area-boundaries': 'error',
      'import-x/no-cycle': ['error', { ignoreExternal: true }],
      'import-x/no-restricted-paths': ['error', { zones: directionZones }],
    },
  },
  {
    // Components ask through their area's api file, which names each request once.
    files: ['src/**/*.tsx'],
    ignores: ['src/**/*.test.tsx'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: [
            {
              name: '@/api',
              importNames: ['serviceClient'],
              message: "Call the service through the area's api file, not from a component.",
            },
          ],
        },
      ],
    },
  },
  {
    // Playwright fixtures hand their value over through a callback named `use`.
    files: ['e2e/**/*.ts'],
    rules: { 'react-hooks/rules-of-hooks': 'off' },
  },
);
