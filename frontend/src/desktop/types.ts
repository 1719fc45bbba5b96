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
}

export type NotificationPermissionState = 'granted' | 'denied' | 'default' | 'unsupported';

export type { DesktopUpdate, DownloadEvent } from './plugins/updater';
