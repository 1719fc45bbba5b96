import { lazyScreen } from '@/kit';

// The centre and the detail page come in their own chunk on the first visit.
const screens = () => import('./screens');

export const NotificationCentre = lazyScreen(() => screens().then((m) => m.NotificationCentre), 'NotificationCentre');
export const NotificationDetailPage = lazyScreen(
  () => screens().then((m) => m.NotificationDetailPage),
  'NotificationDetailPage',
);
