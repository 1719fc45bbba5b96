import { afterEach, describe, expect, it, vi } from 'vitest';
import { detectLanguage, LOCALE_STORAGE_KEY, normalizeLocale } from './languages';

describe('normalizeLocale', () => {
  it.each([
    [undefined, 'en'],
    [null, 'en'],
    ['', 'en'],
    ['   ', 'en'],
    ['en', 'en'],
    ['EN-gb', 'en'],
    ['zh-CN', 'zh-CN'],
    ['zh', 'zh-CN'],
    [' zh-TW ', 'zh-CN'],
    ['zh-Hant-HK', 'zh-CN'],
    ['ZH-tw', 'zh-CN'],
    ['ZH', 'en'],
    ['Zh', 'en'],
    ['ja', 'ja'],
    ['ja-JP', 'ja'],
    ['JA', 'en'],
    ['ko', 'ko'],
    ['ko-KR', 'ko'],
    ['KO', 'en'],
    ['pt-BR', 'en'],
    ['jap', 'en'],
    ['english', 'en'],
    [42, 'en'],
  ])('%j -> %s', (tag, expected) => {
    expect(normalizeLocale(tag)).toBe(expected);
  });
});

describe('detectLanguage', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
  });

  function browserLanguage(tag: string) {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue(tag);
  }

  it('prefers a stored code over the browser language', () => {
    browserLanguage('zh-CN');
    localStorage.setItem(LOCALE_STORAGE_KEY, 'ja');
    expect(detectLanguage()).toBe('ja');
  });

  it.each([['JA'], ['ja-JP'], ['fr'], ['']])('ignores the inexact stored value %j', (stored) => {
    browserLanguage('ko-KR');
    localStorage.setItem(LOCALE_STORAGE_KEY, stored);
    expect(detectLanguage()).toBe('ko');
  });

  it('follows the browser when storage throws', () => {
    browserLanguage('zh-TW');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(detectLanguage()).toBe('zh-CN');
  });

  it('falls back to English without any browser language', () => {
    browserLanguage('');
    expect(detectLanguage()).toBe('en');
  });
});
