export { themeStore, applyLightTheme, THEME_PREFERENCE_KEY, LIGHT_THEME_COLOR } from './themeStore';
export type { ThemeState, ThemePreference, ThemeMode } from './themeStore';
