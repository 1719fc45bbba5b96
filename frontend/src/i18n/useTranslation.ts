import { useMemo, useSyncExternalStore } from 'react';
import { displayedLanguage, subscribeLanguage, translateIn, type translate } from './engine';
import type { Language } from './languages';

/**
 * Binds a component to the current language. `t` changes identity with the
 * language so that memoised values built from it are recomputed too.
 */
export function useTranslation(): { t: typeof translate; language: Language } {
  const language = useSyncExternalStore(subscribeLanguage, displayedLanguage, displayedLanguage);
  const t = useMemo<typeof translate>(() => (key, params) => translateIn(language, key, params), [language]);
  return { t, language };
}
