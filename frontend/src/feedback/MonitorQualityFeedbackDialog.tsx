import { useState } from 'react';
import { lazyModule, lazyPiece } from '@/kit';
import type { MonitorQualityFeedbackDialogProps } from './FeedbackDrawer';

// Most visits never send feedback; the form stays out of the start-up download until it is first opened.
const drawer = lazyModule(() => import('./FeedbackDrawer'));
const FeedbackDrawer = lazyPiece(() => drawer.load().then((module) => module.FeedbackDrawer), 'FeedbackDrawer');

/** Owned by each opener and closed by default; once opened it stays mounted, so a submission outlives a close. */
export function MonitorQualityFeedbackDialog(props: MonitorQualityFeedbackDialogProps) {
  const [wanted, setWanted] = useState(props.open);
  if (props.open && !wanted) setWanted(true);
  if (!wanted) return null;
  return <FeedbackDrawer {...props} />;
}

export type { MonitorQualityFeedbackDialogProps };
