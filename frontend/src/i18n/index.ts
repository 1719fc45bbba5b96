export { LANGUAGES, LOCALE_STORAGE_KEY, isLanguage, normalizeLocale, type Language } from './languages';
export {
  currentLanguage,
  displayedLanguage,
  i18nReady,
  loadAllTexts,
  isTranslationKey,
  setLanguage,
  translate,
  type TranslationKey,
  type TranslationParams,
} from './engine';
export { useTranslation } from './useTranslation';
export { cachedDateFormat, partsInZone, type ZonedParts } from './dateFormatters';
export { DEFAULT_TIME_ZONE, OFFERED_TIME_ZONES, deviceTimeZone, resolveTimeZone } from './timeZone';
export {
  MISSING_TIME,
  formatDate,
  formatDayAware,
  formatMonthDay,
  formatMonthDayTime,
  formatRelativeShort,
  formatRelativeWithStamp,
  formatStamp,
  splitDateTime,
  type DateTimeParts,
  type DisplayTime,
  type TimeInput,
} from './format';
