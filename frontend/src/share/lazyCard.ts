// The card comes in a chunk of its own with the first share: the preview, the
// card and the rasteriser. Apart from the start points in lazyPieces.ts, which
// the preview's users import.
import { lazyModule, lazyPiece } from '@/kit';

const card = lazyModule(() => import('./cardModule'));

/** The card renderer and the export operations, for code that draws or captures a card itself. */
export const loadShareCard = card.load;
export const SharePreview = lazyPiece(() => card.load().then((m) => m.SharePreview), 'SharePreview');
