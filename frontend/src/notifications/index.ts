// Notifications: the record and its display rules, the service calls, the
// unread count, the live runtime with its alert cards, and the centre.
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
export type { NotificationSubscriber } from './subscribers';
export { NotificationCentre, NotificationDetailPage } from './lazyScreens';
export { ListStatusPanel, type ListStatus, type ListStatusPanelProps } from './ListStatusPanel';
export {
  buildThreads,
  buildGroups,
  pinnedIds,
  filterItems,
  rowItem,
  type NotificationThread,
  type MonitorGroup,
  type ReadFilter,
  type TypeFilter,
} from './threads';
export { onNotificationEvents, OPEN_LIST_REFRESH_MS } from './onNotificationEvents';
