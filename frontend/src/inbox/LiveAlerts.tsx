import { lazyModule, lazyPiece } from '@/kit';
import { liveAlertStore } from './liveAlertStore';

const stack = lazyModule(() => import('./LiveAlertStack'));
const Stack = lazyPiece(() => stack.load().then((module) => module.LiveAlertStack), 'LiveAlertStack');

/** The alert cards, fetched with the first alert. */
export function LiveAlerts() {
  const any = liveAlertStore((state) => state.alerts.length > 0);
  if (!any) return null;
  return <Stack />;
}
