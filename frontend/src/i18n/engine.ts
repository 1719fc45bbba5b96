import {
  detectLanguage,
  FALLBACK_LANGUAGE,
  isLanguage,
  type Language,
  normalizeLocale,
  writeStoredLanguage,
} from './languages';

export type TranslationKey = keyof typeof import('./locales/en.json');
export type TranslationParams = Record<string, string | number>;
type Table = Record<string, string>;

// Every table, English too, is fetched on demand, so that a user downloads the
// language the screens show and no other. Texts are looked up here rather than
// by a translation library: keys are flat, plurals are not chosen by count and
// placeholders are substituted below, so such a library did nothing but the
// lookup, for about 12 KB (Brotli) of the first screen's script.
const tableLoaders = import.meta.glob<Table>('./locales/*.json', { import: 'default' });
const tables = new Map<Language, Table>();

let requested: Language = detectLanguage();
let active: Language = FALLBACK_LANGUAGE;
const listeners = new Set<() => void>();

async function loadTable(language: Language): Promise<Table> {
  const loaded = tables.get(language);
  if (loaded) return loaded;
  const load = tableLoaders[`./locales/${language}.json`];
  if (!load) throw new Error(`no translation table for language ${language}`);
  const table = await load();
  tables.set(language, table);
  return table;
}

// Tables are checked to hold every English key; one with fewer keys (a table
// from an older build) has gaps, and only then is English fetched to fill them.
async function ensureTable(language: Language): Promise<void> {
  const table = await loadTable(language);
  if (language !== FALLBACK_LANGUAGE && Object.keys(table).length < __TRANSLATION_KEY_COUNT__) {
    await loadTable(FALLBACK_LANGUAGE);
  }
}

async function activate(language: Language): Promise<void> {
  try {
    await ensureTable(language);
  } catch (error) {
    // Texts then stay in the previous language (or English) rather than breaking the screen.
    console.warn('[i18n] loading the table failed', language, error);
    // At start-up nothing is on screen yet: English texts are better than keys.
    if (!tables.has(active)) await loadTable(active).catch(() => {});
    return;
  }
  // A later choice may have been made while this table was loading.
  if (requested !== language || active === language) return;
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

// Substitution is one pass over the text: a substituted value is never scanned
// again, so a monitor titled "{{count}} deals" keeps its own braces.
function interpolate(text: string, params: TranslationParams): string {
  return text.replace(PLACEHOLDER, (placeholder, name: string) =>
    Object.hasOwn(params, name) ? String(params[name]) : placeholder,
  );
}

function lookUp(language: Language, key: string): string | undefined {
  const table = tables.get(language);
  return table && Object.hasOwn(table, key) ? table[key] : undefined;
}

/** Looks a key up in a given language, falling back to English and then to the key. */
export function translateIn(language: Language, key: TranslationKey, params?: TranslationParams): string {
  const text = lookUp(language, key) ?? lookUp(FALLBACK_LANGUAGE, key) ?? key;
  return params ? interpolate(text, params) : text;
}

/**
 * Whether a key built at run time (a gate stage, a reason code from the service)
 * has a text; every table holds the English keys, so the table on screen decides.
 */
export function isTranslationKey(key: string): key is TranslationKey {
  return lookUp(active, key) !== undefined || lookUp(FALLBACK_LANGUAGE, key) !== undefined;
}

export function subscribeLanguage(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
