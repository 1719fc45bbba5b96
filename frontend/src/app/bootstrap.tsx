import { useEffect } from 'react';
import { useNavigate } from 'react-router-dom';
import { buildSettings, configStore } from '@/api';
import { desktopBridge, isDesktopShell, openExternalUrl, setAppNavigator } from '@/desktop';
import { notificationRuntime, useNotificationRuntimeBootstrap } from '@/inbox';
import { restoreDesktopAuthSession, sessionStore } from '@/session';
import { themeStore } from '@/theme';

/** Re-reads the stored session and starts the one init-config load; neither blocks rendering. */
export function SessionBootstrap() {
  useEffect(() => {
    sessionStore.getState().hydrate();
    void configStore.getState().load();
  }, []);
  return null;
}

/** Keeps the application light whatever the system's colour scheme does. */
export function SystemThemeSync() {
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia('(prefers-color-scheme: dark)');
    const onChange = (event: MediaQueryListEvent) => {
      themeStore.getState().syncSystemScheme(event.matches ? 'dark' : 'light');
    };
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, []);
  return null;
}

// The desktop start-up runs once per page load; a remount (as in React's
// development double mount) joins the sequence already running.
let desktopStartup: Promise<void> | null = null;
let mountedDesktopBootstraps = 0;

async function runDesktopStartup(): Promise<void> {
  await desktopBridge.ensureDesktopAutostartDefault();
  if (mountedDesktopBootstraps === 0) return;
  await restoreDesktopAuthSession();
  if (mountedDesktopBootstraps === 0) return;
  if (sessionStore.getState().token) notificationRuntime.start();
}

export function DesktopBootstrap() {
  useEffect(() => {
    if (!isDesktopShell()) return;
    mountedDesktopBootstraps += 1;
    desktopStartup ??= runDesktopStartup().catch(() => {});
    return () => {
      mountedDesktopBootstraps -= 1;
    };
  }, []);
  return null;
}

/** Runs the notification runtime exactly while a session lasts. */
export function NotificationRuntimeBootstrap() {
  useNotificationRuntimeBootstrap();
  return null;
}

/** Where a clicked link leads outside the application, or null to let the web view follow it. */
export function externalTarget(href: string | null, siteOrigin: string): string | null {
  const value = (href ?? '').trim();
  if (/^https?:/i.test(value)) {
    try {
      return new URL(value).protocol.startsWith('http') ? value : null;
    } catch {
      return null;
    }
  }
  if (value.startsWith('/r/')) return siteOrigin + value;
  return null;
}

/** Inside the shell, web links and public report links open in the default browser. */
export function ExternalLinkInterceptor() {
  useEffect(() => {
    if (!isDesktopShell()) return;
    const onClick = (event: MouseEvent) => {
      if (event.defaultPrevented || event.button !== 0) return;
      if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
      const start = event.target instanceof Element ? event.target : null;
      const anchor = start?.closest('a[href]');
      if (!anchor) return;
      const url = externalTarget(anchor.getAttribute('href'), buildSettings.publicSiteOrigin);
      if (!url) return;
      event.preventDefault();
      void openExternalUrl(url);
    };
    document.addEventListener('click', onClick, true);
    return () => document.removeEventListener('click', onClick, true);
  }, []);
  return null;
}

/** Lends the router's navigate function to code outside components while mounted. */
export function NavigationBridge() {
  const navigate = useNavigate();
  useEffect(() => setAppNavigator((path) => void navigate(path)), [navigate]);
  return null;
}
