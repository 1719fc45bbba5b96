import { lazy, Suspense } from 'react';
import { liveAlertStore } from './liveAlertStore';

const Stack = lazy(() => import('./LiveAlertStack').then((module) => ({ default: module.LiveAlertStack })));

/** The alert cards, fetched with the first alert. */
export function LiveAlerts() {
  const any = liveAlertStore((state) => state.alerts.length > 0);
  if (!any) return null;
  return (
    <Suspense fallback={null}>
      <Stack />
    </Suspense>
  );
}
