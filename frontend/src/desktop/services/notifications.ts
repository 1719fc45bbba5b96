// The shell side of system notifications: the permission, posting (through the
// shell or the page's Notification API) and the activation that opens one.
import { listen } from '../core';
import * as shell from '../generated/commands';
import { activationPath, navigateInApp, rememberActivationPath } from '../navigation';
import { recover, warnOfShell } from '../policy';
import type { DesktopNotificationInput, NotificationPermissionState } from '../types';
import { clearDesktopUserAttention, focusDesktopMainWindow } from './window';

const NOTIFICATION_ID_MAP_LIMIT = 200;
const MAX_NUMERIC_ID = 2_147_483_647;

let nativeAvailability: boolean | undefined;
let desktopPlatformCache: 'macos' | 'windows' | undefined;
/** Numeric id of a posted notification → the service's notification id. */
export const notificationIdMap = new Map<number, string>();
let nextNumericId = 1;
let eventUnlisten: (() => void) | null = null;
let failureUnlisten: (() => void) | null = null;
const pluginActionListener: { registered: boolean; remove: (() => void) | null } = {
  registered: false,
  remove: null,
};

interface NotificationAction {
  id?: unknown;
  extra?: Record<string, unknown> | null;
}

function webNotificationApi(): typeof Notification | undefined {
  return typeof Notification === 'undefined' ? undefined : Notification;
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

export async function getDesktopNotificationPermissionState(): Promise<NotificationPermissionState> {
  const answer = await shell.notificationPermissionState();
  return answer === 'granted' || answer === 'denied' || answer === 'default' ? answer : 'unsupported';
}

async function nativeNotificationsAvailable(): Promise<boolean> {
  nativeAvailability ??= await recover(async () => (await shell.isNativeNotificationAvailable()) === true, false);
  return nativeAvailability;
}

/** True once notifications may be shown; a rejected permission request reaches the caller. */
export async function ensureDesktopNotificationPermission(): Promise<boolean> {
  if (await nativeNotificationsAvailable()) {
    const state = await recover(
      () => shell.notificationPermissionState(),
      'unsupported',
      'get_desktop_notification_permission_state failed',
    );
    if (state === 'granted') return true;
    if (state === 'denied') return false;
    if (state === 'default') return (await shell.requestNotificationPermission()) === true;
  }
  const api = webNotificationApi();
  if (!api) return false;
  if (api.permission === 'granted') return true;
  if (api.permission === 'denied') return false;
  return (await api.requestPermission()) === 'granted';
}

async function desktopPlatform(): Promise<'macos' | 'windows' | undefined> {
  if (desktopPlatformCache) return desktopPlatformCache;
  const info = await shell.getDesktopDeviceInfo();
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

function showToast(input: DesktopNotificationInput): Promise<boolean> {
  return recover(
    async () => {
      await shell.showToast(input.title, input.body, input.notificationId);
      return true;
    },
    false,
    'show_desktop_toast failed',
  );
}

function showPluginNotification(input: DesktopNotificationInput): Promise<boolean> {
  return recover(
    async () => {
      const id = registerNotificationId(input.notificationId);
      await shell.notify(id, input.title, input.body, { notificationId: input.notificationId }, true);
      return true;
    },
    false,
    'plug-in notification failed',
  );
}

export async function showDesktopNotification(input: DesktopNotificationInput): Promise<boolean> {
  if (input.openPath) rememberActivationPath(input.notificationId, input.openPath);
  void ensureDesktopNotificationPermission().catch((error: unknown) => {
    warnOfShell('notification permission request failed', error);
  });
  let windows = false;
  try {
    windows = (await desktopPlatform()) === 'windows';
  } catch (error) {
    // The platform only decides the order of the two paths; an unreadable
    // device id must not keep the notification from being shown.
    warnOfShell('get_desktop_device_info failed', error);
  }
  if (windows && (await showToast(input))) return true;
  if (await showWebNotification(input)) return true;
  if (!windows && (await showPluginNotification(input))) return true;
  return false;
}

/** Brings the window forward, clears the attention request and opens the notification. */
export async function activateNotification(notificationId: string): Promise<void> {
  await focusDesktopMainWindow();
  await recover(clearDesktopUserAttention, false, 'clear_desktop_user_attention failed');
  navigateInApp(activationPath(notificationId));
}

function notificationIdOfAction(action: NotificationAction): string | null {
  const fromExtra = action.extra?.notificationId;
  if (typeof fromExtra === 'string') return fromExtra;
  if (typeof action.id === 'number') return notificationIdMap.get(action.id) ?? null;
  return null;
}

async function listenToShellActivation(): Promise<(() => void) | null> {
  if (eventUnlisten) return eventUnlisten;
  return recover(
    async () => {
      const stop = await listen('desktop-notification-activated', (payload) => {
        const id = (payload as { notificationId?: unknown } | null)?.notificationId;
        if (typeof id === 'string' && id !== '') void activateNotification(id);
      });
      const remover = () => {
        stop();
        if (eventUnlisten === remover) eventUnlisten = null;
      };
      eventUnlisten = remover;
      return remover;
    },
    null,
    'listening to desktop-notification-activated failed',
  );
}

/**
 * A notification of the page's own `Notification` that the system refused
 * raises no error on its object; the shell tells it instead, with the text
 * the posting command would reject with, and it is reported as that is.
 */
async function listenToShellFailures(): Promise<(() => void) | null> {
  if (failureUnlisten) return failureUnlisten;
  return recover(
    async () => {
      const stop = await listen('desktop-notification-failed', (payload) => {
        const error = (payload as { error?: unknown } | null)?.error;
        warnOfShell('web notification failed', typeof error === 'string' ? error : payload);
      });
      const remover = () => {
        stop();
        if (failureUnlisten === remover) failureUnlisten = null;
      };
      failureUnlisten = remover;
      return remover;
    },
    null,
    'listening to desktop-notification-failed failed',
  );
}

async function listenToPluginActions(): Promise<(() => void) | null> {
  if (pluginActionListener.registered) return pluginActionListener.remove;
  // The plug-in's action events are optional; the shell event covers activation.
  return recover(async () => {
    const unregister = await listen('plugin:notification://action', (payload) => {
      if (!payload || typeof payload !== 'object') return;
      const id = notificationIdOfAction(payload as NotificationAction);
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
    return remover;
  }, null);
}

/** Opens the notification a click names; answers the function that stops listening, or null. */
export async function wireDesktopNotificationActions(): Promise<(() => void) | null> {
  const removers: Array<() => void> = [];
  for (const remover of [
    await listenToShellActivation(),
    await listenToShellFailures(),
    await listenToPluginActions(),
  ]) {
    if (remover) removers.push(remover);
  }
  if (removers.length === 0) return null;
  return () => {
    for (const remove of removers) remove();
  };
}
