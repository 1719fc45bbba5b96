// Build settings, read from the environment when the bundle is built (Vite's
// VITE_* variables). An unset or empty VITE_API_BASE_URL means "the page's own
// origin, /api" in a browser: whatever serves the UI over http(s) (the
// reference service on any port) also answers its API, so a page never talks
// to another instance by accident. The shell keeps its own setting, which
// falls back to the local reference service.

/** The service this client talks to when nothing else is configured. */
export const BUILT_IN_API_BASE_URL = 'http://127.0.0.1:8787/api';
// The released product names its own web site, like the update endpoint; builds
// against the reference service (`make run`, the tests) set VITE_PUBLIC_SITE_ORIGIN
// to it, so that their report and legal links land on pages that exist.
const BUILT_IN_SITE_ORIGIN = 'https://norvale.app';

const env = import.meta.env;

export const buildSettings = Object.freeze({
  apiBaseUrl: env.VITE_API_BASE_URL ?? '',
  desktopApiBaseUrl: env.VITE_DESKTOP_API_BASE_URL ?? BUILT_IN_API_BASE_URL,
  publicSiteOrigin: (env.VITE_PUBLIC_SITE_ORIGIN || BUILT_IN_SITE_ORIGIN).replace(/\/+$/, ''),
  googleClientId: env.VITE_GOOGLE_CLIENT_ID ?? '',
});

/**
 * The public site's name as shown in texts (the sign-in screens, the legal
 * summary, share cards): taken from the same origin that makes the report and
 * legal addresses, so the label never names another site than the links.
 */
export function publicSiteLabel(origin: string = buildSettings.publicSiteOrigin): string {
  try {
    return new URL(origin).host || origin;
  } catch {
    return origin;
  }
}
