import { lazyModule, lazyPiece } from '@/kit';
import { readerStore } from './readerStore';

// The drawer and its parts stay out of the start-up download until someone reads an item.
const drawer = lazyModule(() => import('./ReaderDrawer'));
const ReaderDrawer = lazyPiece(() => drawer.load().then((module) => module.ReaderDrawer), 'ReaderDrawer');

/** The one reader, driven by `readerStore`; both frames mount it. */
export function FeedItemReader() {
  const used = readerStore((s) => s.open || s.feedItemId !== null);
  if (!used) return null;
  return <ReaderDrawer />;
}
