import { lazy, Suspense } from 'react';
import { readerStore } from './readerStore';

// The drawer and its parts stay out of the start-up download until someone reads an item.
const ReaderDrawer = lazy(() => import('./ReaderDrawer').then((module) => ({ default: module.ReaderDrawer })));

/** The one reader, driven by `readerStore`; both frames mount it. */
export function FeedItemReader() {
  const used = readerStore((s) => s.open || s.feedItemId !== null);
  if (!used) return null;
  return (
    <Suspense fallback={null}>
      <ReaderDrawer />
    </Suspense>
  );
}
