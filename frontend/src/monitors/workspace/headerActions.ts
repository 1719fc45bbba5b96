import { lazyModule, lazyPiece } from '@/kit';

// The report link and the share menu come in their own chunk: this area is part
// of the start-up download, they are not needed to draw the first screen.
const actions = lazyModule(() => import('./MonitorHeaderActions'));

export const MonitorHeaderActions = lazyPiece(
  () => actions.load().then((module) => module.default),
  'MonitorHeaderActions',
);
