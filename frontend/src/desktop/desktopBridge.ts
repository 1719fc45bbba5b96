// The one way from the UI to the desktop shell. Each operation names what it
// answers in a browser and when the shell fails; `tryInvoke` applies that. The
// shell side (shellBridge, split by the shell's services) is loaded inside the
// shell only, on the first call that needs it.
import { navigateInApp, notificationPath } from './navigation';
import { DESKTOP_STORE_FILE } from './storeFiles';
import { orElse, tryInvoke } from './tryInvoke';
import type { DesktopDeviceInfo, DesktopNotificationInput, DesktopUpdate, NotificationPermissionState } from './types';

const shell = () => import('./shellBridge');

function getDesktopNotificationPermission(): NotificationPermissionState {
  if (typeof Notification === 'undefined') return 'unsupported';
  return Notification.permission as NotificationPermissionState;
}

const pageVisible = () => document.visibilityState === 'visible';

// Share images go through the shell only inside it; outside, the callers take
// the browser's own way, so a call there is a fault.
function notDesktop(): never {
  throw new Error('not desktop');
}

export const desktopBridge = Object.freeze({
  isDesktopAppInForeground: (): Promise<boolean> =>
    tryInvoke(async () => (await shell()).isDesktopAppInForeground(), { outside: pageVisible, failed: pageVisible }),
  isDesktopMainWindowVisible: (): Promise<boolean> =>
    tryInvoke(async () => (await shell()).isDesktopMainWindowVisible(), orElse(true)),
  focusDesktopMainWindow: (): Promise<boolean> =>
    tryInvoke(async () => (await shell()).focusDesktopMainWindow(), orElse(false)),
  setDesktopUnreadBadge: (count: number): Promise<boolean> =>
    tryInvoke(
      async () => (await shell()).setDesktopUnreadBadge(count),
      orElse(false, 'set_desktop_unread_badge failed'),
    ),
  requestDesktopUserAttention: (): Promise<boolean> =>
    tryInvoke(
      async () => (await shell()).requestDesktopUserAttention(),
      orElse(false, 'request_desktop_user_attention failed'),
    ),
  clearDesktopUserAttention: (): Promise<boolean> =>
    tryInvoke(
      async () => (await shell()).clearDesktopUserAttention(),
      orElse(false, 'clear_desktop_user_attention failed'),
    ),
  flashDesktopTray: (count: number): Promise<boolean> =>
    tryInvoke(async () => (await shell()).flashDesktopTray(count), orElse(false, 'flash_desktop_tray failed')),
  // The page's own theme does not depend on the window's appearance.
  setDesktopWindowTheme: (theme: 'light' | 'dark'): Promise<void> =>
    tryInvoke(async () => (await shell()).setDesktopWindowTheme(theme), orElse(undefined)),

  getDesktopNotificationPermission,
  getDesktopNotificationPermissionState: (): Promise<NotificationPermissionState> =>
    tryInvoke(async () => (await shell()).getDesktopNotificationPermissionState(), {
      outside: () => 'unsupported',
      failed: getDesktopNotificationPermission,
    }),
  // A rejected permission request reaches the caller.
  ensureDesktopNotificationPermission: (): Promise<boolean> =>
    tryInvoke(async () => (await shell()).ensureDesktopNotificationPermission(), { outside: () => false }),
  showDesktopNotification: (input: DesktopNotificationInput): Promise<boolean> =>
    tryInvoke(async () => (await shell()).showDesktopNotification(input), { outside: () => false }),
  wireDesktopNotificationActions: (): Promise<(() => void) | null> =>
    tryInvoke(async () => (await shell()).wireDesktopNotificationActions(), { outside: () => null }),

  // An unreadable device reaches the caller.
  getDesktopDeviceInfo: (): Promise<DesktopDeviceInfo | null> =>
    tryInvoke(async () => (await shell()).getDesktopDeviceInfo(), { outside: () => null }),
  secureStorageGet: (key: string): Promise<string | null> =>
    tryInvoke(async () => (await shell()).secureStorageGet(key), orElse(null)),
  secureStorageSet: (key: string, value: string): Promise<boolean> =>
    tryInvoke(async () => (await shell()).secureStorageSet(key, value), orElse(false)),
  secureStorageRemove: (key: string): Promise<boolean> =>
    tryInvoke(async () => (await shell()).secureStorageRemove(key), orElse(false)),
  // Unreadable inside the shell, the login item counts as on, as for a fresh profile.
  getDesktopAutostartPreference: (): Promise<boolean> =>
    tryInvoke(async () => (await shell()).getDesktopAutostartPreference(), {
      outside: () => false,
      failed: () => true,
    }),
  setDesktopAutostartPreference: (enabled: boolean): Promise<boolean> =>
    tryInvoke(
      async () => (await shell()).setDesktopAutostartPreference(enabled),
      orElse(false, 'setDesktopAutostartPreference failed'),
    ),
  ensureDesktopAutostartDefault: (): Promise<void> =>
    tryInvoke(
      async () => (await shell()).ensureDesktopAutostartDefault(),
      orElse(undefined, 'ensureDesktopAutostartDefault failed'),
    ),
  setDesktopAutostart: (enabled: boolean): Promise<boolean> =>
    tryInvoke(async () => (await shell()).setDesktopAutostart(enabled), orElse(false, 'setDesktopAutostart failed')),
  isDesktopAutostartEnabled: (): Promise<boolean> =>
    tryInvoke(async () => (await shell()).isDesktopAutostartEnabled(), orElse(false)),
  relaunchDesktopApp: (): Promise<void> =>
    tryInvoke(async () => (await shell()).relaunchDesktopApp(), { outside: () => undefined }),

  copySharePngToClipboard: (dataUrl: string): Promise<void> =>
    tryInvoke(async () => (await shell()).copySharePngToClipboard(dataUrl), { outside: notDesktop }),
  saveSharePng: (dataUrl: string, defaultName: string, title: string): Promise<boolean> =>
    tryInvoke(async () => (await shell()).saveSharePng(dataUrl, defaultName, title), { outside: notDesktop }),

  checkDesktopAppUpdate: (): Promise<DesktopUpdate | null> =>
    tryInvoke(async () => (await shell()).checkDesktopAppUpdate(), { outside: () => null }),
});

export type DesktopBridge = typeof desktopBridge;

/**
 * Brings the window forward, clears the attention request and opens the
 * notification. In a browser only the navigation applies.
 */
export function activateNotification(notificationId: string): Promise<void> {
  return tryInvoke(async () => (await shell()).activateNotification(notificationId), {
    outside: () => navigateInApp(notificationPath(notificationId)),
  });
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
  return tryInvoke(async () => (await shell()).openUrlOutside(trimmed), {
    outside: () => {
      window.open(trimmed, '_blank', 'noopener,noreferrer');
      return true;
    },
    failed: () => false,
    warn: 'opening an external URL failed',
  });
}

export { DESKTOP_STORE_FILE };

export interface DesktopStoreFile {
  /** The stored value, or undefined when absent (always so in a browser). */
  read(key: string): Promise<unknown>;
  /** Stores the value and saves the file; does nothing in a browser. */
  write(key: string, value: unknown): Promise<void>;
}

/** One key-value store file of the shell; a rejection of the shell reaches the caller. */
export function desktopStoreFile(file: string = DESKTOP_STORE_FILE): DesktopStoreFile {
  return {
    read: (key) => tryInvoke(async () => (await shell()).readStoreFile(file, key), { outside: () => undefined }),
    write: (key, value) =>
      tryInvoke(async () => (await shell()).writeStoreFile(file, key, value), { outside: () => undefined }),
  };
}
