export const LANGUAGES = ['en', 'zh-CN', 'ja', 'ko'] as const;

export type Language = (typeof LANGUAGES)[number];

export const FALLBACK_LANGUAGE: Language = 'en';

export const LOCALE_STORAGE_KEY = 'norvale_web_locale';

export function isLanguage(value: unknown): value is Language {
  return typeof value === 'string' && (LANGUAGES as readonly string[]).includes(value);
}

/**
 * Maps any language tag onto one of the four UI languages. The bare codes are
 * matched case-sensitively on purpose: a bare "ZH" is not a tag the browser or
 * the service sends, so it is treated as unknown rather than guessed at.
 */
export function normalizeLocale(tag: unknown): Language {
  if (typeof tag !== 'string') return 'en';
  const value = tag.trim();
  if (value === '') return 'en';
  const lower = value.toLowerCase();
  if (value === 'en' || lower.startsWith('en-')) return 'en';
  if (value === 'zh-CN' || value === 'zh' || lower.startsWith('zh-')) return 'zh-CN';
  if (value === 'ja' || lower.startsWith('ja-')) return 'ja';
  if (value === 'ko' || lower.startsWith('ko-')) return 'ko';
  return 'en';
}

function readStoredLanguage(): string | null {
  try {
    return globalThis.localStorage?.getItem(LOCALE_STORAGE_KEY) ?? null;
  } catch {
    return null;
  }
}

export function writeStoredLanguage(language: Language): void {
  try {
    globalThis.localStorage?.setItem(LOCALE_STORAGE_KEY, language);
  } catch {
    // Storage may be full or disabled; the language then follows the browser next time.
  }
}

/** The start-up choice: a stored exact code wins, then the browser's language. */
export function detectLanguage(): Language {
  const stored = readStoredLanguage();
  if (isLanguage(stored)) return stored;
  const browser = typeof navigator === 'undefined' ? undefined : navigator.language;
  return browser ? normalizeLocale(browser) : 'en';
}
