import type { NotificationCreatedEvent } from './model';

export type NotificationSubscriber = (event: NotificationCreatedEvent) => void;

/** Kept apart from the runtime so that screens subscribe without loading it. */
export const subscribers = new Set<NotificationSubscriber>();

export function notifySubscribers(event: NotificationCreatedEvent): void {
  for (const subscriber of [...subscribers]) {
    try {
      subscriber(event);
    } catch (error) {
      console.warn('[notificationRuntime] a subscriber failed', error);
    }
  }
}
