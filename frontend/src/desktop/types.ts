export interface DesktopDeviceInfo {
  deviceId: string;
  platform: string;
  appVersion: string;
  osVersion: string;
}

export interface DesktopNotificationInput {
  title: string;
  body: string;
  notificationId: string;
  /** Where its click leads when that is not the notification's own detail. */
  openPath?: string;
}

export type NotificationPermissionState = 'granted' | 'denied' | 'default' | 'unsupported';

export type { DesktopUpdate, DownloadEvent } from './plugins/updater';
