import { create } from 'zustand';
import { desktopBridge, isDesktopShell } from '@/desktop';

export type ThemePreference = 'light' | 'dark' | 'system';
export type ThemeMode = 'light' | 'dark';

/** The key that the document's pre-paint script reads before the bundle runs. */
export const THEME_PREFERENCE_KEY = 'norvale_theme_preference';
/** `theme-color` of the light theme (the browser chrome around the page). */
export const LIGHT_THEME_COLOR = '#bdbab3';

export interface ThemeState {
  preference: 'light';
  resolvedMode: 'light';
  /** Any preference given re-applies the light theme: the dark set is not offered. */
  setPreference: (preference: ThemePreference | string) => void;
  /** Called when the system colour scheme changes; re-applies the light theme. */
  syncSystemScheme: (systemMode?: ThemeMode | string) => void;
}

/**
 * Puts the page (and, in the shell, the window) into the light theme. Each step
 * stands alone: storage or a failing window request must not keep the page in
 * the dark set.
 */
export function applyLightTheme(): void {
  try {
    window.localStorage.setItem(THEME_PREFERENCE_KEY, 'light');
  } catch {
    // Storage may be unavailable (private mode, quota); the page still goes light.
  }
  const root = document.documentElement;
  root.setAttribute('data-theme', 'light');
  root.style.colorScheme = 'light';
  document.querySelector('meta[name="theme-color"]')?.setAttribute('content', LIGHT_THEME_COLOR);
  if (isDesktopShell()) {
    try {
      desktopBridge.setDesktopWindowTheme('light').catch(() => undefined);
    } catch {
      // A synchronous failure of the bridge changes nothing in the page either.
    }
  }
}

export const themeStore = create<ThemeState>(() => ({
  preference: 'light',
  resolvedMode: 'light',
  setPreference: () => applyLightTheme(),
  syncSystemScheme: () => applyLightTheme(),
}));

// The store forces light as soon as the bundle is evaluated.
applyLightTheme();
