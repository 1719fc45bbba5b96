import { useEffect } from 'react';
import { desktopBridge, isDesktopShell } from '@/desktop';
import { useSession } from '@/session';
import { notificationRuntime } from './notificationRuntime';
import { useNotificationUnreadStore } from './unreadStore';

export const UNREAD_POLL_MS = 60_000;

/** Ties the runtime to the session: running exactly while there is a token. */
export function useNotificationRuntimeBootstrap(): void {
  const token = useSession((state) => state.token);
  useEffect(() => {
    if (!token) {
      notificationRuntime.stop();
      return;
    }
    notificationRuntime.start();
    return () => notificationRuntime.stop();
  }, [token]);
}

/** The unread count, kept fresh by polling and by every event, and mirrored to the shell's badge. */
export function useUnreadCount(intervalMs: number = UNREAD_POLL_MS): { count: number; refresh: () => Promise<void> } {
  const count = useNotificationUnreadStore((state) => state.count);
  const refresh = useNotificationUnreadStore((state) => state.refresh);
  const token = useSession((state) => state.token);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  useEffect(() => {
    if (!token) return;
    const unsubscribe = notificationRuntime.subscribe(() => void refresh());
    const timer = intervalMs > 0 ? setInterval(() => void refresh(), intervalMs) : null;
    return () => {
      unsubscribe();
      if (timer !== null) clearInterval(timer);
    };
  }, [token, intervalMs, refresh]);

  useEffect(() => {
    if (isDesktopShell()) void desktopBridge.setDesktopUnreadBadge(Math.max(0, count)).catch(() => {});
  }, [count]);

  return { count, refresh };
}
