import { create } from 'zustand';
import { setUnreadCountReader } from '@/desktop';
import { sessionStore } from '@/session';
import { getUnreadNotificationCount } from './api';

export interface NotificationUnreadState {
  count: number;
  refresh(): Promise<void>;
  reset(): void;
  applyDelta(delta: number): void;
}

function wholeCount(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(0, Math.floor(value)) : null;
}

/** The service's unread count, for the navigation badge and the tray. */
export const useNotificationUnreadStore = create<NotificationUnreadState>()((set, get) => ({
  count: 0,
  async refresh() {
    if (!sessionStore.getState().token) {
      set({ count: 0 });
      return;
    }
    try {
      const count = wholeCount(await getUnreadNotificationCount());
      // A sign-out while the request ran leaves nothing to count.
      if (count !== null && sessionStore.getState().token) set({ count });
    } catch {
      // The previous count stays; the next poll or event tries again.
    }
  },
  reset() {
    set({ count: 0 });
  },
  applyDelta(delta) {
    const step = Number.isFinite(delta) ? Math.trunc(delta) : 0;
    set({ count: Math.max(0, get().count + step) });
  },
}));

// Sign-out, from whichever place, leaves nothing unread.
sessionStore.subscribe((state, previous) => {
  if (!state.token && previous.token) useNotificationUnreadStore.getState().reset();
});

// Clearing the user's attention in the shell re-sends this count to the badge.
setUnreadCountReader(() => useNotificationUnreadStore.getState().count);
