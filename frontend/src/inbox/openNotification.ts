import { navigateInApp } from '@/desktop';
import { paths } from '@/paths';

export function notificationDetailPath(notificationId: string): string {
  return paths.notification(notificationId);
}

/** Opens the detail of a notification: in the router when one is mounted, else as a new page. */
export function openNotification(notificationId: string): void {
  navigateInApp(notificationDetailPath(notificationId));
}
