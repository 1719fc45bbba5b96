// @vitest-environment node
import { describe, expect, it } from 'vitest';
import en from './locales/en.json';
import { isTranslationKey, translate, type TranslationKey } from './engine';

describe('translate', () => {
  it('substitutes placeholders without escaping', () => {
    expect(translate('common.pageOf', { page: 2, total: 9 })).toBe('Page 2 / 9');
    expect(translate('monitors.deleteConfirm', { title: '<b>R&D</b> "x"' })).toBe('Delete monitor "<b>R&D</b> "x""?');
  });

  it('never substitutes inside a substituted value', () => {
    expect(translate('common.pageOf', { page: '{{total}}', total: 3 })).toBe('Page {{total}} / 3');
    expect(translate('monitors.deleteConfirm', { title: '$t(common.cancel) {{title}}' })).toBe(
      'Delete monitor "$t(common.cancel) {{title}}"?',
    );
  });

  it('leaves a placeholder without a value visible', () => {
    expect(translate('common.pageOf', { page: 4 })).toBe('Page 4 / {{total}}');
  });

  it('treats count as a plain value, not a plural selector', () => {
    expect(translate('datetime.minutesAgo', { count: 1 })).toBe('1 min ago');
    expect(translate('datetime.minutesAgo', { count: 0 })).toBe('0 min ago');
  });

  it('returns an empty translation as empty, not as the key', () => {
    expect(translate('layout.countPrefix')).toBe('');
  });

  it('keeps line breaks', () => {
    expect(translate('auth.heroTitle')).toBe('Most of it has\nnothing to do with you');
  });

  it('answers the key itself when no table has it', () => {
    expect(translate('no.such.key' as TranslationKey)).toBe('no.such.key');
  });

  it('does not read keys as nested paths or namespaces', () => {
    expect(translate('monitors.gateDecisions.reason.content_role', { role: 'quote' })).toBe(
      'Content role “quote” — dropped',
    );
    expect(translate('a:b' as TranslationKey)).toBe('a:b');
  });

  it('tells run-time keys with a text from unknown ones', () => {
    expect(isTranslationKey('monitors.gateDecisions.stage.llm')).toBe(true);
    expect(isTranslationKey('monitors.gateDecisions.stage.custom_stage')).toBe(false);
    expect(isTranslationKey('toString')).toBe(false);
  });

  it('English table holds only non-empty keys with text values', () => {
    for (const [key, value] of Object.entries(en)) {
      expect(key).toMatch(/^[a-z][a-zA-Z0-9]*(\.[a-zA-Z0-9_]+)+$/);
      expect(typeof value).toBe('string');
    }
  });
});
