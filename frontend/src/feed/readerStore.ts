import { create } from 'zustand';

export interface ReaderState {
  open: boolean;
  feedItemId: string | null;
  monitorId: string | null;
  openReader: (feedItemId: string, monitorId?: string | null) => void;
  closeReader: () => void;
}

/** The one reader of the whole UI; opening it on another item replaces the item in place. */
export const readerStore = create<ReaderState>((set) => ({
  open: false,
  feedItemId: null,
  monitorId: null,
  openReader: (feedItemId, monitorId) => set({ open: true, feedItemId, monitorId: monitorId || null }),
  closeReader: () => set({ open: false, feedItemId: null, monitorId: null }),
}));

export const openReader = (feedItemId: string, monitorId?: string | null) =>
  readerStore.getState().openReader(feedItemId, monitorId);
export const closeReader = () => readerStore.getState().closeReader();
