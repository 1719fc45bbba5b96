// Notifications as they arrive, for every screen: the record and its display
// rules, the service calls, the unread count, the live runtime with its alert
// cards, and the subscription screens use to follow new events. The centre and
// the detail page, which read and manage them, are the notifications area's.
export {
  displayTitle,
  secondaryText,
  sourceLabel,
  eventKind,
  urgencyLevel,
  urgencyPercent,
  clampedUrgency,
  isUnread,
  openableLink,
  type NotificationRecord,
  type NotificationCreatedEvent,
  type EventKind,
  type UrgencyLevel,
} from './model';
export {
  listNotifications,
  listUnreadNotifications,
  getUnreadNotificationCount,
  getNotification,
  markNotificationRead,
  markAllNotificationsRead,
  deleteNotification,
  type NotificationPage,
} from './api';
export { useNotificationUnreadStore, type NotificationUnreadState } from './unreadStore';
export { liveAlertStore, type LiveAlert } from './liveAlertStore';
export { notificationRuntime } from './notificationRuntime';
export { useNotificationRuntimeBootstrap, useUnreadCount, UNREAD_POLL_MS } from './hooks';
export { openNotification, notificationDetailPath } from './openNotification';
export { LiveAlerts as LiveAlertStack } from './LiveAlerts';
// Hands an event to the subscribers as the runtime does after a delivery; tests drive screens with it.
export { notifySubscribers, type NotificationSubscriber } from './subscribers';
export { onNotificationEvents, OPEN_LIST_REFRESH_MS } from './onNotificationEvents';
