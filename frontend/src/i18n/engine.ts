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
//
// Each table comes in two parts (cut by the build, see vite.config.ts): the
// start part, which the signed-out screens need and start-up waits for, and the
// rest, which `loadAllTexts` brings before the first screen that shows it.
type TablePart = 'start' | 'rest';
const partLoaders: Record<TablePart, Record<string, () => Promise<Table>>> = {
  start: import.meta.glob<Table>('./locales/*.json', { query: '?part=start', import: 'default' }),
  rest: import.meta.glob<Table>('./locales/*.json', { query: '?part=rest', import: 'default' }),
};
const tables = new Map<Language, Table>();
const partLoads = new Map<string, Promise<number>>();

let requested: Language = detectLanguage();
let active: Language = FALLBACK_LANGUAGE;
let allTextsWanted = false;
const listeners = new Set<() => void>();

/** Adds a part of a language's table to what is looked up; answers how many texts the part held. */
function loadPart(language: Language, part: TablePart): Promise<number> {
  const key = `${language}:${part}`;
  let pending = partLoads.get(key);
  if (!pending) {
    const load = partLoaders[part][`./locales/${language}.json`];
    if (!load) return Promise.reject(new Error(`no translation table for language ${language}`));
    pending = load().then((texts) => {
      tables.set(language, { ...tables.get(language), ...texts });
      return Object.keys(texts).length;
    });
    // A failed part is asked for again next time.
    pending.catch(() => partLoads.delete(key));
    partLoads.set(key, pending);
  }
  return pending;
}

// Parts are checked to hold every English key of the part; one with fewer keys (a
// table from an older build) has gaps, and only then is English's part fetched to fill them.
async function ensurePart(language: Language, part: TablePart): Promise<void> {
  const count = await loadPart(language, part);
  if (language !== FALLBACK_LANGUAGE && count < __TRANSLATION_KEY_COUNTS__[part]) {
    await loadPart(FALLBACK_LANGUAGE, part);
  }
}

function wantedParts(): TablePart[] {
  return allTextsWanted ? ['start', 'rest'] : ['start'];
}

async function activate(language: Language): Promise<void> {
  try {
    await Promise.all(wantedParts().map((part) => ensurePart(language, part)));
  } catch (error) {
    // Texts then stay in the previous language (or English) rather than breaking the screen.
    console.warn('[i18n] loading the table failed', language, error);
    // At start-up nothing is on screen yet: English texts are better than keys.
    if (!tables.has(active)) await Promise.all(wantedParts().map((part) => loadPart(active, part))).catch(() => {});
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

let allTexts: Promise<void> | null = null;

/**
 * Brings the rest of the table of the language on screen (and of any chosen
 * later); screens beyond the signed-out ones wait for it before they render.
 * Never fails: a part that does not arrive leaves its texts as their keys.
 */
export function loadAllTexts(): Promise<void> {
  allTextsWanted = true;
  allTexts ??= (async () => {
    await i18nReady;
    const language = displayedLanguage();
    try {
      await ensurePart(language, 'rest');
      for (const listener of listeners) listener();
    } catch (error) {
      console.warn('[i18n] loading the table failed', language, error);
      allTexts = null;
    }
  })();
  return allTexts;
}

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
