import { create } from 'zustand';
import { sessionStore } from '@/session';
import { translate } from '@/i18n';
import { listNotifications } from './api';
import type { NotificationRecord } from './model';
import { useNotificationUnreadStore } from './unreadStore';

export interface NotificationListState {
  items: NotificationRecord[];
  total: number;
  selectedId: string | null;
  initialLoading: boolean;
  refreshing: boolean;
  error: string | null;
  setItems(items: NotificationRecord[], total?: number): void;
  upsertItem(record: NotificationRecord): void;
  patchItem(id: string, fields: Partial<NotificationRecord>): void;
  removeItem(id: string): void;
  setSelectedId(id: string | null): void;
  setInitialLoading(value: boolean): void;
  setRefreshing(value: boolean): void;
  setError(message: string | null): void;
}

const EMPTY = { items: [], total: 0, selectedId: null, initialLoading: true, refreshing: false, error: null };

/** The centre's list; it outlives the screen so that a return shows the old list at once. */
export const notificationListStore = create<NotificationListState>()((set) => ({
  ...EMPTY,
  setItems: (items, total) => set(typeof total === 'number' ? { items, total } : { items }),
  upsertItem: (record) =>
    set((state) => {
      const at = state.items.findIndex((item) => item.id === record.id);
      if (at < 0) return { items: [record, ...state.items], total: state.total + 1 };
      const items = [...state.items];
      items[at] = { ...items[at]!, ...record };
      return { items };
    }),
  patchItem: (id, fields) =>
    set((state) => ({ items: state.items.map((item) => (item.id === id ? { ...item, ...fields } : item)) })),
  removeItem: (id) =>
    set((state) => ({
      items: state.items.filter((item) => item.id !== id),
      total: Math.max(0, state.total - 1),
      selectedId: state.selectedId === id ? null : state.selectedId,
    })),
  setSelectedId: (selectedId) => set({ selectedId }),
  setInitialLoading: (initialLoading) => set({ initialLoading }),
  setRefreshing: (refreshing) => set({ refreshing }),
  setError: (error) => set({ error }),
}));

// The next session starts with a first load and never sees this user's list.
sessionStore.subscribe((state, previous) => {
  if (!state.token && previous.token) notificationListStore.setState(EMPTY);
});

let loadCounter = 0;

export function errorMessage(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message.trim() : '';
  return message || fallback;
}

/** Loads the first 50 notifications; an answer overtaken by a later load is dropped. */
export async function loadNotificationList(mode: 'initial' | 'refresh'): Promise<void> {
  loadCounter += 1;
  const mine = loadCounter;
  const store = notificationListStore.getState();
  if (mode === 'initial') store.setInitialLoading(true);
  else store.setRefreshing(true);
  store.setError(null);
  try {
    const page = await listNotifications(1, 50);
    if (mine !== loadCounter) return;
    const held = new Map(notificationListStore.getState().items.map((item) => [item.id, item.readAt]));
    const items = (Array.isArray(page.items) ? page.items : []).map((item) => ({
      ...item,
      readAt: item.readAt ?? held.get(item.id) ?? null,
    }));
    notificationListStore.getState().setItems(items, typeof page.total === 'number' ? page.total : items.length);
  } catch (error) {
    if (mine === loadCounter)
      notificationListStore.getState().setError(errorMessage(error, translate('common.loadFailed')));
  } finally {
    if (mine === loadCounter) {
      notificationListStore.setState({ initialLoading: false, refreshing: false });
      void useNotificationUnreadStore.getState().refresh();
    }
  }
}
