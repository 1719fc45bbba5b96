import { lazy, Suspense } from 'react';

// The centre comes in its own chunk on the first visit.
const Centre = lazy(() => import('./screens').then((screens) => ({ default: screens.NotificationCentre })));
const DetailPage = lazy(() => import('./screens').then((screens) => ({ default: screens.NotificationDetailPage })));

export function NotificationCentre() {
  return (
    <Suspense fallback={null}>
      <Centre />
    </Suspense>
  );
}

export function NotificationDetailPage() {
  return (
    <Suspense fallback={null}>
      <DetailPage />
    </Suspense>
  );
}
