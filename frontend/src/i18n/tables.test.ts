// @vitest-environment node
import { describe, expect, it } from 'vitest';
import en from './locales/en.json';
import ja from './locales/ja.json';
import ko from './locales/ko.json';
import zhCN from './locales/zh-CN.json';

const tables: Record<string, Record<string, string>> = { en, 'zh-CN': zhCN, ja, ko };

// Placeholder names the screens pass; a name outside this set is a typo that would show raw braces.
const KNOWN_PLACEHOLDERS = new Set([
  'count',
  'zone',
  'time',
  'score',
  'date',
  'total',
  'title',
  'seconds',
  'version',
  'percent',
  'day',
  'range',
  'name',
  'page',
  'item',
  'email',
  'index',
  'shown',
  'hours',
  'days',
  'changes',
  'action',
  'role',
  'monitor',
  'detail',
  'site',
]);

function placeholders(text: string): string[] {
  return [...text.matchAll(/\{\{\s*([^}]*?)\s*\}\}/g)].map((match) => match[1] ?? '').sort();
}

describe('translation tables', () => {
  const englishKeys = Object.keys(en).sort();

  it('hold at least the complete list of keys', () => {
    expect(englishKeys.length).toBeGreaterThanOrEqual(534);
  });

  it.each(Object.keys(tables))('%s holds exactly the English keys', (language) => {
    expect(Object.keys(tables[language]!).sort()).toEqual(englishKeys);
  });

  it.each(Object.keys(tables))('%s uses the same placeholders as English in every text', (language) => {
    const table = tables[language]!;
    const mismatches = englishKeys.filter(
      (key) => placeholders(table[key] ?? '').join() !== placeholders((en as Record<string, string>)[key]!).join(),
    );
    expect(mismatches).toEqual([]);
  });

  it.each(Object.keys(tables))('%s uses only known placeholder names and no markup', (language) => {
    for (const [key, text] of Object.entries(tables[language]!)) {
      for (const name of placeholders(text)) expect(KNOWN_PLACEHOLDERS, `${key}: {{${name}}}`).toContain(name);
      expect(text, key).not.toMatch(/<\/?[a-z][^>]*>/i);
      expect(text, key).not.toMatch(/\{\{[^}]*$|^[^{]*\}\}/);
    }
  });

  it('leaves only the count prefix empty, and it only outside Chinese', () => {
    for (const [language, table] of Object.entries(tables)) {
      const empty = Object.entries(table)
        .filter(([, text]) => text.trim() === '')
        .map(([key]) => key);
      expect(empty, language).toEqual(language === 'zh-CN' ? [] : ['layout.countPrefix']);
    }
    expect(zhCN['layout.countPrefix']).toBe('共');
  });

  it('keeps language names and the site domain the same in every language', () => {
    for (const key of [
      'profile.langEn',
      'profile.langZhCN',
      'profile.langJa',
      'profile.langKo',
      'share.site',
    ] as const) {
      expect(new Set(Object.values(tables).map((table) => table[key]))).toHaveProperty('size', 1);
    }
    expect([en['profile.langEn'], en['profile.langZhCN'], en['profile.langJa'], en['profile.langKo']]).toEqual([
      'English',
      '简体中文',
      '日本語',
      '한국어',
    ]);
  });

  it('carries the brand halves of each language', () => {
    const brand = Object.fromEntries(
      Object.entries(tables).map(([language, table]) => [
        language,
        [table['brand.nameLeading'], table['brand.nameAccent'], table['brand.ariaLabel']],
      ]),
    );
    expect(brand).toEqual({
      en: ['Nor', 'vale', 'Norvale'],
      'zh-CN': ['溯', '衡', 'Norvale 溯衡'],
      ja: ['ノル', 'ヴェール', 'Norvale'],
      ko: ['노르', '베일', 'Norvale'],
    });
  });

  it('translates Japanese and Korean rather than copying English', () => {
    for (const language of ['ja', 'ko']) {
      const table = tables[language]!;
      const copied = englishKeys.filter((key) => {
        const english = (en as Record<string, string>)[key]!;
        // Texts made only of placeholders, digits, symbols or proper names may legitimately match.
        return table[key] === english && /[a-z]{3,}/.test(english.replace(/\{\{\w+\}\}/g, ''));
      });
      expect(copied.sort(), language).toEqual(
        ['brand.ariaLabel', 'community.fallback.wechat', 'community.fallback.whatsapp', 'profile.langEn'].sort(),
      );
    }
  });
});
