import { createElement, lazy, Suspense } from 'react';
import type { MonitorRecord } from '@/monitorModel';

// The report link and the share menu come in their own chunk: this area is part
// of the start-up download, they are not needed to draw the first screen.
const Actions = lazy(() => import('./MonitorHeaderActions'));

export function MonitorHeaderActions(props: { id: string; monitor: MonitorRecord | undefined }) {
  return createElement(Suspense, { fallback: null }, createElement(Actions, props));
}
