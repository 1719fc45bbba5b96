// @vitest-environment node
import { ESLint } from 'eslint';

// The area rule guards the public surface of every area; a rule that silently
// stops matching would let deep imports spread unnoticed.
// The cycle rule walks the whole import graph from each file; these tables look
// at single imports, so it stays off here (the full lint run checks cycles).
const eslint = new ESLint({ cwd: import.meta.dirname, overrideConfig: { rules: { 'import-x/no-cycle': 'off' } } });

// Loading the configuration and its plug-ins is the slow part of the first
// lint; done once here, each case below lints a line.
beforeAll(async () => {
  await eslint.lintText('export {};\n', { filePath: 'src/main.tsx' });
}, 60_000);

const cases: Array<[file: string, code: string, errors: number]> = [
  ['src/kit/Button.tsx', "import { t } from '@/i18n';", 0],
  ['src/kit/Button.tsx', "import { t } from '@/i18n/translate';", 1],
  ['src/kit/Button.tsx', "import { x } from '../theme/tokens';", 1],
  ['src/kit/Button.tsx', "import { x } from '../theme';", 1],
  ['src/kit/select/Select.tsx', "import { x } from '../Button';", 0],
  ['src/monitors/home/Home.tsx', "import { x } from '../model/types';", 1],
  ['src/monitors/home/Home.tsx', "import { x } from '@/monitors/model';", 0],
  ['src/monitors/home/Home.tsx', "const m = () => import('@/monitors/model/types');", 1],
  ['src/main.tsx', "import './index.css';", 0],
  ['src/main.tsx', "import { A } from './app/AppRoot';", 1],
  ['gallery/main.tsx', "import { B } from '../src/kit/Button';", 1],
  ['gallery/main.tsx', "import { B } from '@/kit';", 0],
  ['src/kit/index.ts', "export * from '../theme/x';", 1],
];

describe('area boundaries lint rule', () => {
  // Loading the configuration and its plug-ins is the slow part, and on a busy
  // machine longer than one case may take: done once, before the cases.
  beforeAll(async () => {
    await eslint.lintText('export {};\n', { filePath: 'src/main.tsx' });
  }, 120_000);

  it.each(cases)('%s: %s', async (file, code, errors) => {
    const [result] = await eslint.lintText(`${code}\nexport {};\n`, { filePath: file });
    const hits = result!.messages.filter((m) => m.ruleId === 'norvale/area-boundaries');
    expect(hits).toHaveLength(errors);
  });
});

// Dependencies flow one way: app -> screens -> shared. A zone that stops
// matching would let a shared area lean on a screen again unnoticed.
const directions: Array<[file: string, code: string, errors: number]> = [
  ['src/kit/Button.tsx', "import { x } from '@/notifications';", 1],
  ['src/api/serviceClient.ts', "import { x } from '@/monitors/workspace';", 1],
  ['src/monitors/official/actions.ts', "import { x } from '@/app';", 1],
  ['src/account/completeSignIn.ts', "import { x } from '@/onboarding';", 0],
  ['src/notifications/NotificationCentre.tsx', "import { x } from '@/layout';", 0],
  ['src/main.tsx', "import { AppRoot } from '@/app';", 0],
];

describe('dependency direction lint rule', () => {
  it.each(directions)('%s: %s', async (file, code, errors) => {
    const [result] = await eslint.lintText(`${code}\nexport {};\n`, { filePath: file });
    const hits = result!.messages.filter((m) => m.ruleId === 'import-x/no-restricted-paths');
    expect(hits).toHaveLength(errors);
  });
});
