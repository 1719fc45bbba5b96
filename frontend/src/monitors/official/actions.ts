import { serviceMessage } from '@/api';
import { desktopBridge, isDesktopShell } from '@/desktop';
import { fetchCurrentUser, markOnboardingSkipped } from '@/onboarding';
import { skipOfficialOnboarding, subscribeOfficialMonitor } from '@/monitorModel';

function userIdOf(record: { _id?: unknown } | null | undefined): string {
  const id = record?._id;
  return typeof id === 'string' || typeof id === 'number' ? String(id).trim() : '';
}

/**
 * Records that the user passed the picker by, on the service and in local
 * storage. Never fails: the user moves on whatever the service says.
 */
export async function skipOnboarding(): Promise<void> {
  let userId = '';
  try {
    userId = userIdOf(await skipOfficialOnboarding());
  } catch {
    // The service did not take the skip; the local marker still keeps the
    // picker away from this browser, if the user record can be read.
    try {
      userId = userIdOf(await fetchCurrentUser());
    } catch {
      return;
    }
  }
  if (userId) markOnboardingSkipped(userId);
}

export interface SubscribeOutcome {
  succeeded: string[];
  /** The message of the last failed subscription, when any failed. */
  lastError: string | null;
}

/** Subscribes to each id in turn; one failure does not stop the others. */
export async function subscribeEach(ids: readonly string[]): Promise<SubscribeOutcome> {
  const succeeded: string[] = [];
  let lastError: string | null = null;
  for (const id of ids) {
    try {
      await subscribeOfficialMonitor(id);
      succeeded.push(id);
    } catch (error) {
      lastError = serviceMessage(error);
    }
  }
  return { succeeded, lastError };
}

/**
 * Asks once for permission to show notifications, so that the new
 * subscriptions can alert. Not awaited by the caller; a refusal or a failure
 * changes nothing here.
 */
export function requestNotificationPermission(): void {
  try {
    if (isDesktopShell()) {
      void desktopBridge.ensureDesktopNotificationPermission().catch(() => undefined);
      return;
    }
    if (typeof Notification !== 'undefined' && Notification.permission === 'default') {
      void Promise.resolve(Notification.requestPermission()).catch(() => undefined);
    }
  } catch {
    // Some browsers throw when asked outside a user gesture.
  }
}
