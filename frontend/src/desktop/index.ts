export { isDesktopShell } from './environment';
export type { ShellApi } from './environment';
export {
  desktopBridge,
  activateNotification,
  openExternalUrl,
  desktopStoreFile,
  DESKTOP_STORE_FILE,
} from './desktopBridge';
export type { DesktopBridge, DesktopStoreFile } from './desktopBridge';
export { platformKind, platformKindFor, hasCapability } from './platform';
export type { PlatformKind, Capability } from './platform';
export { setAppNavigator, navigateInApp } from './navigation';
export { setUnreadCountReader } from './unreadCount';
export type {
  DesktopDeviceInfo,
  DesktopNotificationInput,
  DesktopUpdate,
  DownloadEvent,
  NotificationPermissionState,
} from './types';
