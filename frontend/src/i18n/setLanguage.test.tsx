import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  currentLanguage,
  displayedLanguage,
  formatRelativeShort,
  LOCALE_STORAGE_KEY,
  setLanguage,
  translate,
  useTranslation,
  type Language,
  type TranslationKey,
} from './index';

// A Japanese table with one known gap in each part, so the English fallback is observable.
vi.mock('./locales/ja.json?part=start', () => ({ default: { 'common.cancel': 'キャンセル' } }));
vi.mock('./locales/ja.json?part=rest', () => ({ default: { 'datetime.minutesAgo': '{{count}}分前' } }));

afterEach(() => {
  vi.restoreAllMocks();
});

function Probe() {
  const { t, language } = useTranslation();
  return (
    <p>
      {language}: {t('common.cancel')}
    </p>
  );
}

describe('setLanguage', () => {
  it('starts in the browser language with English texts', () => {
    expect(currentLanguage()).toBe('en');
    expect(translate('common.cancel')).toBe('Cancel');
  });

  it('falls back to English for a key the language lacks, and to the key for an unknown one', async () => {
    await setLanguage('ja');
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('ja');
    expect(translate('common.cancel')).toBe('キャンセル');
    expect(translate('common.close')).toBe('Close');
    expect(translate('nothing.here' as TranslationKey)).toBe('nothing.here');
  });

  it('feeds the formatters the active language', async () => {
    await setLanguage('ja');
    expect(formatRelativeShort(Date.now() - 5 * 60_000, 'UTC')).toBe('5分前');
  });

  it('re-renders mounted components in the new language', async () => {
    await setLanguage('en');
    render(<Probe />);
    expect(screen.getByText('en: Cancel')).toBeInTheDocument();
    await act(() => setLanguage('zh-CN'));
    expect(screen.getByText('zh-CN: 取消')).toBeInTheDocument();
  });

  it('keeps the last choice when an earlier table arrives later', async () => {
    await setLanguage('en');
    const slow = setLanguage('ko');
    const fast = setLanguage('en');
    await Promise.all([slow, fast]);
    expect(displayedLanguage()).toBe('en');
    expect(currentLanguage()).toBe('en');
    expect(translate('common.cancel')).toBe('Cancel');
  });

  it('maps a tag that is not an exact code before storing it', async () => {
    await setLanguage('ko-KR' as Language);
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('ko');
    expect(currentLanguage()).toBe('ko');
    expect(translate('common.cancel')).toBe('취소');
  });

  it('still switches when storage refuses the write', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    await setLanguage('zh-CN');
    expect(currentLanguage()).toBe('zh-CN');
    expect(translate('common.cancel')).toBe('取消');
  });
});
