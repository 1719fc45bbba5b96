import i18next from 'i18next';
import en from './locales/en.json';
import {
  detectLanguage,
  FALLBACK_LANGUAGE,
  isLanguage,
  type Language,
  normalizeLocale,
  writeStoredLanguage,
} from './languages';

export type TranslationKey = keyof typeof en;
export type TranslationParams = Record<string, string | number>;
type Table = Record<string, string>;

// Only English ships in the initial bundle; the other tables are fetched on
// demand so that a user pays for one extra language at most.
const tableLoaders = import.meta.glob<Table>(['./locales/*.json', '!./locales/en.json'], {
  import: 'default',
});

const engine = i18next.createInstance();
void engine.init({
  resources: { en: { translation: en } },
  lng: FALLBACK_LANGUAGE,
  fallbackLng: FALLBACK_LANGUAGE,
  // Keys are flat dotted strings, not nested paths.
  keySeparator: false,
  nsSeparator: false,
  // Placeholders are substituted by `interpolate` below; the engine only looks texts up.
  interpolation: { escapeValue: false },
  returnNull: false,
  returnEmptyString: true,
  initAsync: false,
  showSupportNotice: false,
});

let requested: Language = detectLanguage();
let active: Language = FALLBACK_LANGUAGE;
const listeners = new Set<() => void>();

async function ensureTable(language: Language): Promise<void> {
  if (engine.hasResourceBundle(language, 'translation')) return;
  const load = tableLoaders[`./locales/${language}.json`];
  if (!load) throw new Error(`no translation table for language ${language}`);
  engine.addResourceBundle(language, 'translation', await load());
}

async function activate(language: Language): Promise<void> {
  try {
    await ensureTable(language);
  } catch (error) {
    // Texts then stay in the previous language (or English) rather than breaking the screen.
    console.warn('[i18n] loading the table failed', language, error);
    return;
  }
  // A later choice may have been made while this table was loading.
  if (requested !== language || active === language) return;
  await engine.changeLanguage(language);
  active = language;
  for (const listener of listeners) listener();
}

/**
 * Resolves once the start-up language's table is in place; the app awaits it
 * before its first render so that no screen flashes in English.
 */
export const i18nReady: Promise<void> = activate(requested);

/** The UI language in use (as chosen at start-up or by the last `setLanguage`). */
export function currentLanguage(): Language {
  return requested;
}

/** The language whose texts the screens are currently showing. */
export function displayedLanguage(): Language {
  return active;
}

export function setLanguage(code: Language): Promise<void> {
  // Callers pass the user's locale straight from service answers; anything but
  // an exact code is mapped rather than stored as a value that start-up would ignore.
  const language = isLanguage(code) ? code : normalizeLocale(code);
  writeStoredLanguage(language);
  requested = language;
  return activate(language);
}

export function translate(key: TranslationKey, params?: TranslationParams): string {
  return translateIn(active, key, params);
}

const PLACEHOLDER = /\{\{\s*(\w+)\s*\}\}/g;

// Substitution is done here in one pass rather than by the engine, whose
// interpolation re-scans substituted values: a monitor titled "{{count}} deals"
// would otherwise have its own braces replaced.
function interpolate(text: string, params: TranslationParams): string {
  return text.replace(PLACEHOLDER, (placeholder, name: string) =>
    Object.hasOwn(params, name) ? String(params[name]) : placeholder,
  );
}

/** Looks a key up in a given language, falling back to English and then to the key. */
export function translateIn(language: Language, key: TranslationKey, params?: TranslationParams): string {
  const text = engine.t(key, { lng: language }) as string;
  return params ? interpolate(text, params) : text;
}

/**
 * Whether a key built at run time (a gate stage, a reason code from the service)
 * has a text; every table holds the English keys, so English decides.
 */
export function isTranslationKey(key: string): key is TranslationKey {
  return Object.hasOwn(en, key);
}

export function subscribeLanguage(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
