// What the page answers by itself where the shell is not there or refuses;
// the contract (desktop/commands.json) names these by name.
import { navigateInApp, notificationPath } from './navigation';
import type { NotificationPermissionState } from './types';

export function pageVisible(): boolean {
  return document.visibilityState === 'visible';
}

export function webNotificationPermission(): NotificationPermissionState {
  if (typeof Notification === 'undefined') return 'unsupported';
  return Notification.permission as NotificationPermissionState;
}

/** A checked http(s) address, in a new tab of the browser. */
export function openInNewTab(url: string): boolean {
  window.open(url, '_blank', 'noopener,noreferrer');
  return true;
}

export function openNotificationInPage(notificationId: string): void {
  navigateInApp(notificationPath(notificationId));
}
