// The one way from the UI to the desktop shell. In a browser every operation
// answers its fallback here, without loading any shell code; inside the shell
// the implementation is loaded on first use.
import { isDesktopShell } from './environment';
import { navigateInApp, notificationPath } from './navigation';
import type { DesktopDeviceInfo, DesktopNotificationInput, DesktopUpdate, NotificationPermissionState } from './types';

const shell = () => import('./shellBridge');

function getDesktopNotificationPermission(): NotificationPermissionState {
  if (typeof Notification === 'undefined') return 'unsupported';
  return Notification.permission as NotificationPermissionState;
}

function notDesktop(): never {
  throw new Error('not desktop');
}

export const desktopBridge = Object.freeze({
  async isDesktopAppInForeground(): Promise<boolean> {
    if (!isDesktopShell()) return document.visibilityState === 'visible';
    return (await shell()).isDesktopAppInForeground();
  },
  async isDesktopMainWindowVisible(): Promise<boolean> {
    if (!isDesktopShell()) return true;
    return (await shell()).isDesktopMainWindowVisible();
  },
  async focusDesktopMainWindow(): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).focusDesktopMainWindow();
  },
  async getDesktopDeviceInfo(): Promise<DesktopDeviceInfo | null> {
    if (!isDesktopShell()) return null;
    return (await shell()).getDesktopDeviceInfo();
  },
  getDesktopNotificationPermission,
  async getDesktopNotificationPermissionState(): Promise<NotificationPermissionState> {
    if (!isDesktopShell()) return 'unsupported';
    return (await shell()).getDesktopNotificationPermissionState();
  },
  async ensureDesktopNotificationPermission(): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).ensureDesktopNotificationPermission();
  },
  async showDesktopNotification(input: DesktopNotificationInput): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).showDesktopNotification(input);
  },
  async wireDesktopNotificationActions(): Promise<(() => void) | null> {
    if (!isDesktopShell()) return null;
    return (await shell()).wireDesktopNotificationActions();
  },
  async setDesktopUnreadBadge(count: number): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).setDesktopUnreadBadge(count);
  },
  async requestDesktopUserAttention(): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).requestDesktopUserAttention();
  },
  async clearDesktopUserAttention(): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).clearDesktopUserAttention();
  },
  async flashDesktopTray(count: number): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).flashDesktopTray(count);
  },
  async secureStorageGet(key: string): Promise<string | null> {
    if (!isDesktopShell()) return null;
    return (await shell()).secureStorageGet(key);
  },
  async secureStorageSet(key: string, value: string): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).secureStorageSet(key, value);
  },
  async secureStorageRemove(key: string): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).secureStorageRemove(key);
  },
  async getDesktopAutostartPreference(): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).getDesktopAutostartPreference();
  },
  async setDesktopAutostartPreference(enabled: boolean): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).setDesktopAutostartPreference(enabled);
  },
  async ensureDesktopAutostartDefault(): Promise<void> {
    if (!isDesktopShell()) return;
    await (await shell()).ensureDesktopAutostartDefault();
  },
  async setDesktopAutostart(enabled: boolean): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).setDesktopAutostart(enabled);
  },
  async isDesktopAutostartEnabled(): Promise<boolean> {
    if (!isDesktopShell()) return false;
    return (await shell()).isDesktopAutostartEnabled();
  },
  async setDesktopWindowTheme(theme: 'light' | 'dark'): Promise<void> {
    if (!isDesktopShell()) return;
    await (await shell()).setDesktopWindowTheme(theme);
  },
  async copySharePngToClipboard(dataUrl: string): Promise<void> {
    if (!isDesktopShell()) notDesktop();
    await (await shell()).copySharePngToClipboard(dataUrl);
  },
  async saveSharePng(dataUrl: string, defaultName: string, title: string): Promise<boolean> {
    if (!isDesktopShell()) notDesktop();
    return (await shell()).saveSharePng(dataUrl, defaultName, title);
  },
  async checkDesktopAppUpdate(): Promise<DesktopUpdate | null> {
    if (!isDesktopShell()) return null;
    return (await shell()).checkDesktopAppUpdate();
  },
  async relaunchDesktopApp(): Promise<void> {
    if (!isDesktopShell()) return;
    await (await shell()).relaunchDesktopApp();
  },
});

export type DesktopBridge = typeof desktopBridge;

/**
 * Brings the window forward, clears the attention request and opens the
 * notification. In a browser only the navigation applies.
 */
export async function activateNotification(notificationId: string): Promise<void> {
  if (isDesktopShell()) {
    await (await shell()).activateNotification(notificationId);
    return;
  }
  navigateInApp(notificationPath(notificationId));
}

/** Opens an http(s) address outside the application; false for anything else. */
export async function openExternalUrl(url: string): Promise<boolean> {
  const trimmed = String(url ?? '').trim();
  let parsed: URL;
  try {
    parsed = new URL(trimmed);
  } catch {
    return false;
  }
  if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return false;
  if (isDesktopShell()) return (await shell()).openUrlOutside(trimmed);
  window.open(trimmed, '_blank', 'noopener,noreferrer');
  return true;
}

/** The shell's key-value store file that keeps desktop preferences beside local storage. */
export const DESKTOP_STORE_FILE = 'norvale-desktop.dat';

export interface DesktopStoreFile {
  /** The stored value, or undefined when absent (always so in a browser). */
  read(key: string): Promise<unknown>;
  /** Stores the value and saves the file; does nothing in a browser. */
  write(key: string, value: unknown): Promise<void>;
}

/** One key-value store file of the shell; its plug-in code loads on first use. */
export function desktopStoreFile(file: string = DESKTOP_STORE_FILE): DesktopStoreFile {
  const open = async () => (await import('./plugins/store')).openStore(file);
  return {
    async read(key) {
      if (!isDesktopShell()) return undefined;
      return (await open()).get(key);
    },
    async write(key, value) {
      if (!isDesktopShell()) return;
      const store = await open();
      await store.set(key, value);
      await store.save();
    },
  };
}
