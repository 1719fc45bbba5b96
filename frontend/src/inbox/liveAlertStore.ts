import { create } from 'zustand';
import type { NotificationCreatedEvent } from './model';

export const MAX_LIVE_ALERTS = 3;
export const FRONT_LIFETIME_MS = 12_000;
export const BACKGROUND_LIFETIME_MS = 300_000;

export interface LiveAlert {
  id: string;
  notificationId: string;
  title: string;
  body: string;
  monitorTitle: string;
  severity: string;
  createdAt: string;
  expiresAt: number;
}

export interface LiveAlertState {
  alerts: LiveAlert[];
  pushFromPayload(event: NotificationCreatedEvent, lifetimeMs?: number, now?: number): void;
  dismiss(id: string): void;
  dismissAll(): void;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

export function alertFromPayload(event: NotificationCreatedEvent, lifetimeMs: number, now: number): LiveAlert {
  const monitorTitle = (text(event.monitorTitle) || text(event.body)).trim();
  return {
    id: `${event.notificationId}:${now}`,
    notificationId: event.notificationId,
    title: text(event.title),
    body: text(event.body),
    monitorTitle,
    severity: text(event.severity) || 'info',
    createdAt: text(event.createdAt),
    expiresAt: now + lifetimeMs,
  };
}

/** The in-app alert cards, newest first; one per notification, at most three. */
export const liveAlertStore = create<LiveAlertState>()((set) => ({
  alerts: [],
  pushFromPayload(event, lifetimeMs = FRONT_LIFETIME_MS, now = Date.now()) {
    const alert = alertFromPayload(event, lifetimeMs, now);
    set((state) => ({
      alerts: [alert, ...state.alerts.filter((a) => a.notificationId !== alert.notificationId)].slice(
        0,
        MAX_LIVE_ALERTS,
      ),
    }));
  },
  dismiss(id) {
    set((state) => ({ alerts: state.alerts.filter((a) => a.id !== id) }));
  },
  dismissAll() {
    set({ alerts: [] });
  },
}));
