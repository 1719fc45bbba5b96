import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { sessionStore } from '@/session';

export interface UnreadBadgeState {
  count: number;
  setCount(count: number): void;
}

/**
 * The count the frame's badges show. The notification runtime owns the real
 * unread count and feeds it here; until it does, the count stays 0 and no
 * badge is drawn.
 */
export const unreadBadgeStore = createStore<UnreadBadgeState>()((set) => ({
  count: 0,
  setCount: (count) => set({ count: Number.isFinite(count) && count > 0 ? Math.floor(count) : 0 }),
}));

export function useUnreadBadgeCount(): number {
  return useStore(unreadBadgeStore, (state) => state.count);
}

// A signed-out page has nothing unread.
sessionStore.subscribe((state) => {
  if (!state.token && unreadBadgeStore.getState().count !== 0) unreadBadgeStore.getState().setCount(0);
});
