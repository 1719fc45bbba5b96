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
 * scheme, where no service answers. Neither does a browser page that was not
 * served over http(s) (a file opened from disk): it has no origin to ask.
 */
export function chooseApiBaseUrl(
  apiBaseUrl: string,
  desktopApiBaseUrl: string,
  inShell: boolean,
  pageProtocol = 'http:',
): string {
  const api = trimOneSlash(apiBaseUrl.trim());
  if (isAbsolute(api)) return api;
  if (inShell) {
    const desktop = trimOneSlash(desktopApiBaseUrl.trim());
    return isAbsolute(desktop) ? desktop : BUILT_IN_API_BASE_URL;
  }
  if (api !== '') return api;
  return /^https?:$/i.test(pageProtocol) ? '/api' : BUILT_IN_API_BASE_URL;
}

/** Scheme, host and port of the base URL, resolved against the page when it is relative. */
export function apiOriginOf(baseUrl: string, pageOrigin: string): string {
  return new URL(baseUrl, pageOrigin).origin;
}

export const API_BASE_URL = chooseApiBaseUrl(
  buildSettings.apiBaseUrl,
  buildSettings.desktopApiBaseUrl,
  isDesktopShell(),
  typeof window === 'undefined' ? 'http:' : window.location.protocol,
);
export const API_ORIGIN = apiOriginOf(
  API_BASE_URL,
  typeof window === 'undefined' ? 'http://localhost' : window.location.origin,
);
