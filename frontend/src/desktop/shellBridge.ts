// The shell side of the desktop bridge. Loaded only inside the shell, on the
// first call that needs it; each plug-in's page-side module is loaded on its
// own first use.
import type { DesktopDeviceInfo, DesktopNotificationInput, NotificationPermissionState } from './types';
import type { DesktopUpdate } from './plugins/updater';
import type { KeyValueStore } from './plugins/store';
import { navigateInApp, notificationPath } from './navigation';
import { readUnreadCount } from './unreadCount';

const core = () => import('./plugins/core');
const windowPlugin = () => import('./plugins/window');
const storePlugin = () => import('./plugins/store');
const notificationPlugin = () => import('./plugins/notification');
const autostartPlugin = () => import('./plugins/autostart');
const updaterPlugin = () => import('./plugins/updater');
const processPlugin = () => import('./plugins/process');
const secureStoragePlugin = () => import('./plugins/secureStorage');

const DESKTOP_STORE_FILE = 'norvale-desktop.dat';
const LEGACY_AUTH_STORE_FILE = 'norvale-auth.dat';
const AUTOSTART_KEY = 'autostart.enabled';
const NOTIFICATION_ID_MAP_LIMIT = 200;
const MAX_NUMERIC_ID = 2_147_483_647;
const UPDATE_CHECK_TIMEOUT_MS = 30_000;

let nativeAvailability: boolean | undefined;
let desktopPlatformCache: 'macos' | 'windows' | undefined;
/** Numeric id of a posted notification → the service's notification id. */
export const notificationIdMap = new Map<number, string>();
let nextNumericId = 1;
let eventUnlisten: (() => void) | null = null;
const pluginActionListener: { registered: boolean; remove: (() => void) | null } = {
  registered: false,
  remove: null,
};

function warn(what: string, error: unknown): void {
  console.warn(`[desktopBridge] ${what}`, error);
}

async function invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  return (await core()).invoke<T>(cmd, args);
}

async function openStore(file: string): Promise<KeyValueStore> {
  return (await storePlugin()).openStore(file);
}

function webNotificationApi(): typeof Notification | undefined {
  return typeof Notification === 'undefined' ? undefined : Notification;
}

/**
 * Whole numbers the shell accepts for counts: the shell rejects anything that
 * is not a 32-bit integer, so fractions are cut and the range is clamped.
 */
export function toShellCount(count: number): number {
  const n = Math.trunc(Number(count));
  if (!Number.isFinite(n) || n < 0) return 0;
  return Math.min(n, MAX_NUMERIC_ID);
}

export function registerNotificationId(notificationId: string): number {
  const numericId = nextNumericId;
  nextNumericId += 1;
  if (nextNumericId > MAX_NUMERIC_ID) nextNumericId = 1;
  // After the counter wraps an id may come back; re-inserting makes it the newest.
  notificationIdMap.delete(numericId);
  notificationIdMap.set(numericId, notificationId);
  if (notificationIdMap.size > NOTIFICATION_ID_MAP_LIMIT) {
    const oldest = notificationIdMap.keys().next();
    if (!oldest.done) notificationIdMap.delete(oldest.value);
  }
  return numericId;
}

export async function isDesktopAppInForeground(): Promise<boolean> {
  try {
    const win = await windowPlugin();
    const [visible, focused] = await Promise.all([win.isVisible(), win.isFocused()]);
    return Boolean(visible) && Boolean(focused);
  } catch {
    return document.visibilityState === 'visible';
  }
}

export async function isDesktopMainWindowVisible(): Promise<boolean> {
  try {
    return Boolean(await (await windowPlugin()).isVisible());
  } catch {
    return true;
  }
}

export async function focusDesktopMainWindow(): Promise<boolean> {
  try {
    await invoke('show_desktop_main_window');
    return true;
  } catch (error) {
    warn('show_desktop_main_window failed', error);
  }
  try {
    const win = await windowPlugin();
    await win.show();
    try {
      await win.unminimize();
    } catch {
      // an unminimised window is already the wanted state
    }
    await win.setFocus();
    return true;
  } catch (error) {
    warn('focus through the window interface failed', error);
    return false;
  }
}

export function getDesktopDeviceInfo(): Promise<DesktopDeviceInfo> {
  return invoke<DesktopDeviceInfo>('get_desktop_device_info');
}

function webPermission(): NotificationPermissionState {
  const api = webNotificationApi();
  return api ? (api.permission as NotificationPermissionState) : 'unsupported';
}

export async function getDesktopNotificationPermissionState(): Promise<NotificationPermissionState> {
  try {
    const answer = await invoke<unknown>('get_desktop_notification_permission_state');
    return answer === 'granted' || answer === 'denied' || answer === 'default' ? answer : 'unsupported';
  } catch {
    return webPermission();
  }
}

async function nativeNotificationsAvailable(): Promise<boolean> {
  if (nativeAvailability !== undefined) return nativeAvailability;
  let available = false;
  try {
    available = (await invoke<unknown>('is_desktop_native_notification_available')) === true;
  } catch {
    available = false;
  }
  nativeAvailability = available;
  return available;
}

export async function ensureDesktopNotificationPermission(): Promise<boolean> {
  if (await nativeNotificationsAvailable()) {
    let state: unknown = 'unsupported';
    try {
      state = await invoke<unknown>('get_desktop_notification_permission_state');
    } catch (error) {
      warn('get_desktop_notification_permission_state failed', error);
    }
    if (state === 'granted') return true;
    if (state === 'denied') return false;
    // A rejection of the request itself reaches the caller.
    if (state === 'default') return (await invoke<unknown>('request_desktop_notification_permission')) === true;
  }
  const api = webNotificationApi();
  if (!api) return false;
  if (api.permission === 'granted') return true;
  if (api.permission === 'denied') return false;
  return (await api.requestPermission()) === 'granted';
}

async function desktopPlatform(): Promise<'macos' | 'windows' | undefined> {
  if (desktopPlatformCache) return desktopPlatformCache;
  const info = await getDesktopDeviceInfo();
  if (info?.platform === 'macos' || info?.platform === 'windows') desktopPlatformCache = info.platform;
  return desktopPlatformCache;
}

async function showWebNotification(input: DesktopNotificationInput): Promise<boolean> {
  try {
    const api = webNotificationApi();
    if (!api) return false;
    if (api.permission === 'default') {
      try {
        await api.requestPermission();
      } catch {
        // the permission check below decides
      }
    }
    if (api.permission !== 'granted') return false;
    registerNotificationId(input.notificationId);
    const shown = new api(input.title, { body: input.body, tag: input.notificationId });
    shown.onclick = () => {
      shown.close();
      void activateNotification(input.notificationId);
    };
    return true;
  } catch {
    return false;
  }
}

async function showPluginNotification(input: DesktopNotificationInput, windows: boolean): Promise<boolean> {
  if (windows) {
    try {
      await invoke('show_desktop_toast', {
        title: input.title,
        body: input.body,
        notificationId: input.notificationId,
      });
      return true;
    } catch (error) {
      warn('show_desktop_toast failed', error);
      return false;
    }
  }
  try {
    const id = registerNotificationId(input.notificationId);
    await (
      await notificationPlugin()
    ).sendNotification({
      id,
      title: input.title,
      body: input.body,
      extra: { notificationId: input.notificationId },
      autoCancel: true,
    });
    return true;
  } catch (error) {
    warn('plug-in notification failed', error);
    return false;
  }
}

export async function showDesktopNotification(input: DesktopNotificationInput): Promise<boolean> {
  void ensureDesktopNotificationPermission().catch((error: unknown) => {
    warn('notification permission request failed', error);
  });
  let windows = false;
  try {
    windows = (await desktopPlatform()) === 'windows';
  } catch (error) {
    // The platform only decides the order of the two paths; an unreadable
    // device id must not keep the notification from being shown.
    warn('get_desktop_device_info failed', error);
  }
  if (windows && (await showPluginNotification(input, true))) return true;
  if (await showWebNotification(input)) return true;
  if (!windows && (await showPluginNotification(input, false))) return true;
  return false;
}

export async function activateNotification(notificationId: string): Promise<void> {
  await focusDesktopMainWindow();
  await clearDesktopUserAttention();
  navigateInApp(notificationPath(notificationId));
}

function notificationIdOfAction(action: { id?: unknown; extra?: Record<string, unknown> | null }): string | null {
  const fromExtra = action.extra?.notificationId;
  if (typeof fromExtra === 'string') return fromExtra;
  if (typeof action.id === 'number') return notificationIdMap.get(action.id) ?? null;
  return null;
}

export async function wireDesktopNotificationActions(): Promise<(() => void) | null> {
  const removers: Array<() => void> = [];

  if (eventUnlisten) {
    removers.push(eventUnlisten);
  } else {
    try {
      const { listen } = await core();
      const stop = await listen('desktop-notification-activated', (payload) => {
        const id = (payload as { notificationId?: unknown } | null)?.notificationId;
        if (typeof id === 'string' && id !== '') void activateNotification(id);
      });
      const remover = () => {
        stop();
        if (eventUnlisten === remover) eventUnlisten = null;
      };
      eventUnlisten = remover;
      removers.push(remover);
    } catch (error) {
      warn('listening to desktop-notification-activated failed', error);
    }
  }

  if (pluginActionListener.registered) {
    if (pluginActionListener.remove) removers.push(pluginActionListener.remove);
  } else {
    try {
      const unregister = await (
        await notificationPlugin()
      ).onAction((action) => {
        const id = notificationIdOfAction(action);
        if (id) void activateNotification(id);
        else void focusDesktopMainWindow();
      });
      const remover = () => {
        pluginActionListener.registered = false;
        pluginActionListener.remove = null;
        unregister();
      };
      pluginActionListener.registered = true;
      pluginActionListener.remove = remover;
      removers.push(remover);
    } catch {
      // the plug-in's action events are optional; the shell event covers activation
    }
  }

  if (removers.length === 0) return null;
  return () => {
    for (const remove of removers) remove();
  };
}

export async function setDesktopUnreadBadge(count: number): Promise<boolean> {
  try {
    await invoke('set_desktop_unread_badge', { count: toShellCount(count) });
    return true;
  } catch (error) {
    warn('set_desktop_unread_badge failed', error);
    return false;
  }
}

export async function requestDesktopUserAttention(): Promise<boolean> {
  try {
    await invoke('request_desktop_user_attention');
    return true;
  } catch (error) {
    warn('request_desktop_user_attention failed', error);
    return false;
  }
}

export async function clearDesktopUserAttention(): Promise<boolean> {
  try {
    await invoke('clear_desktop_user_attention');
  } catch (error) {
    warn('clear_desktop_user_attention failed', error);
    return false;
  }
  const count = readUnreadCount();
  if (count !== null) await setDesktopUnreadBadge(count);
  return true;
}

export async function flashDesktopTray(count: number): Promise<boolean> {
  try {
    await invoke('flash_desktop_tray', { unreadCount: toShellCount(count) });
    return true;
  } catch (error) {
    warn('flash_desktop_tray failed', error);
    return false;
  }
}

export async function secureStorageGet(key: string): Promise<string | null> {
  try {
    const secure = await secureStoragePlugin();
    const stored = await secure.get(key);
    if (typeof stored === 'string') return stored;
    // Earlier versions kept the value in a plain store file; move it into the credential storage.
    const legacy = await openStore(LEGACY_AUTH_STORE_FILE);
    const old = await legacy.get(key);
    if (typeof old !== 'string') return null;
    await secure.set(key, old);
    await legacy.delete(key);
    await legacy.save();
    return old;
  } catch {
    return null;
  }
}

export async function secureStorageSet(key: string, value: string): Promise<boolean> {
  try {
    await (await secureStoragePlugin()).set(key, value);
    return true;
  } catch {
    return false;
  }
}

export async function secureStorageRemove(key: string): Promise<boolean> {
  try {
    await (await secureStoragePlugin()).remove(key);
    return true;
  } catch {
    return false;
  }
}

export async function getDesktopAutostartPreference(): Promise<boolean> {
  try {
    const stored = await (await openStore(DESKTOP_STORE_FILE)).get(AUTOSTART_KEY);
    return typeof stored === 'boolean' ? stored : true;
  } catch {
    return true;
  }
}

async function applyLoginItem(enabled: boolean): Promise<void> {
  const autostart = await autostartPlugin();
  if (enabled) await autostart.enable();
  else await autostart.disable();
}

export async function setDesktopAutostartPreference(enabled: boolean): Promise<boolean> {
  try {
    await applyLoginItem(enabled);
    const store = await openStore(DESKTOP_STORE_FILE);
    await store.set(AUTOSTART_KEY, enabled);
    await store.save();
    return true;
  } catch (error) {
    warn('setDesktopAutostartPreference failed', error);
    return false;
  }
}

export async function ensureDesktopAutostartDefault(): Promise<void> {
  try {
    const store = await openStore(DESKTOP_STORE_FILE);
    const stored = await store.get(AUTOSTART_KEY);
    const decided = typeof stored === 'boolean';
    await applyLoginItem(decided ? stored : true);
    if (!decided) {
      await store.set(AUTOSTART_KEY, true);
      await store.save();
    }
  } catch (error) {
    warn('ensureDesktopAutostartDefault failed', error);
  }
}

export async function setDesktopAutostart(enabled: boolean): Promise<boolean> {
  try {
    await applyLoginItem(enabled);
    return true;
  } catch (error) {
    warn('setDesktopAutostart failed', error);
    return false;
  }
}

export async function isDesktopAutostartEnabled(): Promise<boolean> {
  try {
    return (await (await autostartPlugin()).isEnabled()) === true;
  } catch {
    return false;
  }
}

export async function setDesktopWindowTheme(theme: 'light' | 'dark'): Promise<void> {
  try {
    await (await windowPlugin()).setTheme(theme);
  } catch {
    // the page's own theme does not depend on the window's appearance
  }
}

export async function copySharePngToClipboard(dataUrl: string): Promise<void> {
  await invoke('copy_share_png_to_clipboard', { dataUrl });
}

export async function saveSharePng(dataUrl: string, defaultName: string, title: string): Promise<boolean> {
  return (await invoke<unknown>('save_share_png', { dataUrl, defaultName, title })) === true;
}

export async function checkDesktopAppUpdate(): Promise<DesktopUpdate | null> {
  return (await updaterPlugin()).check(UPDATE_CHECK_TIMEOUT_MS);
}

export async function relaunchDesktopApp(): Promise<void> {
  await (await processPlugin()).relaunch();
}

export async function openUrlOutside(url: string): Promise<boolean> {
  try {
    await (await import('./plugins/opener')).openUrl(url);
    return true;
  } catch (error) {
    warn('opening an external URL failed', error);
    return false;
  }
}
