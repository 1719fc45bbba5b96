// The process-wide notification runtime: one realtime channel while a session
// lasts, and for each event a fresh unread count, a nudge to open lists, an
// in-app card and, in the shell, a native notification with attention and tray flash.
import { desktopBridge, isDesktopShell } from '@/desktop';
import {
  realtimeChannel,
  registerCurrentDevice,
  stopDeviceHeartbeat,
  type NotificationCreatedPayload,
} from '@/realtime';
import { sessionStore } from '@/session';
import { paths } from '@/paths';
import { quietGate } from '@/quiet';
import { getNotification, listUnreadNotifications } from './api';
import { BACKGROUND_LIFETIME_MS, FRONT_LIFETIME_MS, liveAlertStore } from './liveAlertStore';
import type { NotificationCreatedEvent } from './model';
import { notificationDetailPath, openNotification } from './openNotification';
import { notifySubscribers, subscribers } from './subscribers';
import { useNotificationUnreadStore } from './unreadStore';

let started = false;
// Counts starts, so that a listener attached after a stop is taken off again.
let generation = 0;
let unwire: (() => void) | null = null;
let windowHandlers: { focus: () => void; visibility: () => void } | null = null;
let shellPermissionInFlight = false;
let browserPermissionAsked = false;

const hasToken = () => Boolean(sessionStore.getState().token);
const ignore = () => {};
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The event as the runtime's parts read it; fields of the wrong type are left out. */
export function toCreatedEvent(payload: NotificationCreatedPayload): NotificationCreatedEvent {
  const event: NotificationCreatedEvent = {
    notificationId: payload.notificationId,
    title: text(payload.title),
    body: text(payload.body),
    createdAt: text(payload.createdAt),
  };
  if (typeof payload.monitorTitle === 'string') event.monitorTitle = payload.monitorTitle;
  if (typeof payload.severity === 'string') event.severity = payload.severity;
  if (payload.replayed === true) event.replayed = true;
  return event;
}

function ensurePermission(): void {
  if (!hasToken()) return;
  if (isDesktopShell()) {
    if (shellPermissionInFlight) return;
    shellPermissionInFlight = true;
    void desktopBridge
      .ensureDesktopNotificationPermission()
      .catch(ignore)
      .finally(() => {
        shellPermissionInFlight = false;
      });
    return;
  }
  if (typeof Notification === 'undefined' || Notification.permission !== 'default' || browserPermissionAsked) return;
  browserPermissionAsked = true;
  void Promise.resolve()
    .then(() => Notification.requestPermission())
    .catch(ignore);
}

function onFrontAgain(): void {
  ensurePermission();
  if (isDesktopShell()) void desktopBridge.clearDesktopUserAttention().catch(ignore);
}

function showBrowserNotification(event: NotificationCreatedEvent): void {
  if (document.visibilityState === 'visible') return;
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
  try {
    const notification = new Notification(event.title, { body: event.body, tag: event.notificationId, silent: false });
    notification.onclick = () => {
      window.focus();
      notification.close();
      if (window.location.pathname.startsWith(paths.login))
        window.location.assign(notificationDetailPath(event.notificationId));
      else openNotification(event.notificationId);
    };
  } catch (error) {
    console.warn('[notificationRuntime] browser notification failed', error);
  }
}

async function deliverInShell(event: NotificationCreatedEvent): Promise<void> {
  const foreground = await desktopBridge.isDesktopAppInForeground().catch(() => document.visibilityState === 'visible');
  const background = !foreground || event.replayed === true;
  liveAlertStore.getState().pushFromPayload(event, background ? BACKGROUND_LIFETIME_MS : FRONT_LIFETIME_MS);
  // Quiet hours hold back everything that reaches outside the window; the
  // count, the badge, the card and the lists above have gone on regardless.
  if (await quietGate.holds(event).catch(() => false)) return;
  void desktopBridge
    .showDesktopNotification({ title: event.title, body: event.body, notificationId: event.notificationId })
    .catch(ignore);
  if (!background) return;
  await desktopBridge.requestDesktopUserAttention().catch(ignore);
  const count = useNotificationUnreadStore.getState().count;
  // The flash lasts until the window is in front again; nobody waits for it.
  void desktopBridge.flashDesktopTray(count > 0 ? count : 1).catch(ignore);
}

export async function handleCreatedEvent(payload: NotificationCreatedPayload): Promise<void> {
  const event = toCreatedEvent(payload);
  await useNotificationUnreadStore.getState().refresh();
  if (!started) return;
  notifySubscribers(event);
  if (isDesktopShell()) {
    await deliverInShell(event).catch(ignore);
    return;
  }
  liveAlertStore.getState().pushFromPayload(event, FRONT_LIFETIME_MS);
  showBrowserNotification(event);
}

function handleChannelConnect(): void {
  void useNotificationUnreadStore.getState().refresh();
  void listUnreadNotifications(20).catch(ignore);
}

function installWindowHandlers(): void {
  if (windowHandlers || typeof window === 'undefined') return;
  const focus = () => onFrontAgain();
  const visibility = () => {
    if (document.visibilityState === 'visible') onFrontAgain();
  };
  window.addEventListener('focus', focus);
  document.addEventListener('visibilitychange', visibility);
  windowHandlers = { focus, visibility };
}

function removeWindowHandlers(): void {
  if (!windowHandlers) return;
  window.removeEventListener('focus', windowHandlers.focus);
  document.removeEventListener('visibilitychange', windowHandlers.visibility);
  windowHandlers = null;
}

/** The runtime itself, loaded on the first start; `notificationRuntime` is its public face. */
export const runtimeCore = Object.freeze({
  isStarted(): boolean {
    return started;
  },
  start(): void {
    if (!hasToken()) return;
    ensurePermission();
    if (started) return;
    started = true;
    generation += 1;
    const mine = generation;
    realtimeChannel.start({
      onCreated: (payload) => void handleCreatedEvent(payload),
      onConnect: handleChannelConnect,
      onDisconnect: ignore,
    });
    void registerCurrentDevice();
    if (isDesktopShell()) {
      quietGate.start({
        monitorOf: async (id) => (await getNotification(id)).monitorId || null,
        notify: (summary) => desktopBridge.showDesktopNotification(summary),
      });
      void desktopBridge.wireDesktopNotificationActions().then((remove) => {
        if (mine === generation && started) unwire = remove;
        else remove?.();
      }, ignore);
    }
    installWindowHandlers();
  },
  stop(): void {
    if (!started) return;
    started = false;
    generation += 1;
    realtimeChannel.stop();
    unwire?.();
    unwire = null;
    quietGate.stop();
    stopDeviceHeartbeat();
    removeWindowHandlers();
    subscribers.clear();
    liveAlertStore.getState().dismissAll();
    if (isDesktopShell()) void desktopBridge.clearDesktopUserAttention().catch(ignore);
  },
});
