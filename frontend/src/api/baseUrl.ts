import { isDesktopShell } from '@/desktop';
import { BUILT_IN_API_BASE_URL, buildSettings } from './buildSettings';

function trimOneSlash(value: string): string {
  return value.endsWith('/') ? value.slice(0, -1) : value;
}

function isAbsolute(value: string): boolean {
  return /^https?:\/\//i.test(value);
}

/**
 * The shell never uses a relative base: its pages live on the shell's own
 * scheme, where no service answers.
 */
export function chooseApiBaseUrl(apiBaseUrl: string, desktopApiBaseUrl: string, inShell: boolean): string {
  const api = trimOneSlash(apiBaseUrl.trim());
  if (isAbsolute(api)) return api;
  if (inShell) {
    const desktop = trimOneSlash(desktopApiBaseUrl.trim());
    return isAbsolute(desktop) ? desktop : BUILT_IN_API_BASE_URL;
  }
  return api === '' ? '/api' : api;
}

/** Scheme, host and port of the base URL, resolved against the page when it is relative. */
export function apiOriginOf(baseUrl: string, pageOrigin: string): string {
  return new URL(baseUrl, pageOrigin).origin;
}

export const API_BASE_URL = chooseApiBaseUrl(buildSettings.apiBaseUrl, buildSettings.desktopApiBaseUrl, isDesktopShell());
export const API_ORIGIN = apiOriginOf(API_BASE_URL, typeof window === 'undefined' ? 'http://localhost' : window.location.origin);
