import { lazyModule, lazyScreen } from '@/kit';

// The centre and the detail page come in their own chunk on the first visit.
const screens = lazyModule(() => import('./screens'));

export const NotificationCentre = lazyScreen(
  () => screens.load().then((m) => m.NotificationCentre),
  'NotificationCentre',
);
export const NotificationDetailPage = lazyScreen(
  () => screens.load().then((m) => m.NotificationDetailPage),
  'NotificationDetailPage',
);
