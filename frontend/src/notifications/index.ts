// The notification centre and the detail page, with the list rules they share.
// What other screens need of notifications (the record, the unread count, the
// live runtime and its alert cards) is the shared inbox area's.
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
