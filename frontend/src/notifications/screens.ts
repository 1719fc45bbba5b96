export { NotificationCentre } from './NotificationCentre';
export { NotificationDetailPage } from './NotificationDetailPage';
