// The start points load with their first appearance: the monitor screens that
// show them are part of the start-up download, sharing is not.
import { lazyModule, lazyPiece } from '@/kit';

const menu = lazyModule(() => import('./ShareMenu'));
const buttons = lazyModule(() => import('./ShareButtons'));

export const ShareMenu = lazyPiece(() => menu.load().then((m) => m.ShareMenu), 'ShareMenu');
export const DevelopmentShareButton = lazyPiece(
  () => buttons.load().then((m) => m.DevelopmentShareButton),
  'DevelopmentShareButton',
);
export const NotificationShareButton = lazyPiece(
  () => buttons.load().then((m) => m.NotificationShareButton),
  'NotificationShareButton',
);
