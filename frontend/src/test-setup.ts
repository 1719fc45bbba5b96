import '@testing-library/jest-dom/vitest';
import { loadAllTexts } from '@/i18n';

// The page renders once its language's table is in; every test starts there too,
// with the whole table, as the tests render screens of every kind.
await loadAllTexts();
