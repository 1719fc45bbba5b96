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

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** A package the updater has found and verified the manifest for. */
export interface DesktopUpdate {
  readonly version: string;
  readonly notes?: string;
  download(onEvent?: (event: DownloadEvent) => void): Promise<void>;
  install(): Promise<void>;
  close(): Promise<void>;
}

/** What the shell's update check answers for a newer package. */
export interface UpdateMetadata {
  rid: number;
  version: string;
  currentVersion?: string;
  notes?: string;
  date?: string;
}
