import '@testing-library/jest-dom/vitest';
import { i18nReady } from '@/i18n';

// The page renders once its language's table is in; every test starts there too.
await i18nReady;
