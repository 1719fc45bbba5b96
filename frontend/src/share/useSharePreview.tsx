import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
// The preview, the card and the rasteriser load with the first share, so the
// screens that offer sharing carry only their buttons.
import { SharePreview } from './lazyCard';
import type { ShareCardModel } from './model';

export interface SharePreviewHandle {
  /** Opens the preview with `model`; resolves when it closes, after a copy, a save or a cancel. */
  shareModel: (model: ShareCardModel) => Promise<void>;
  /** The preview to place in the page; nothing while closed. */
  preview: ReactNode;
  open: boolean;
}

export function useSharePreview(): SharePreviewHandle {
  const [model, setModel] = useState<ShareCardModel | null>(null);
  const settle = useRef<(() => void) | null>(null);

  const shareModel = useCallback((next: ShareCardModel) => {
    settle.current?.();
    setModel(next);
    return new Promise<void>((resolve) => {
      settle.current = resolve;
    });
  }, []);

  const onClose = useCallback(() => {
    setModel(null);
    const resolve = settle.current;
    settle.current = null;
    resolve?.();
  }, []);

  // A start point that leaves the page releases whoever waits on its preview.
  useEffect(() => () => settle.current?.(), []);

  const preview = model ? <SharePreview model={model} onClose={onClose} /> : null;
  return { shareModel, preview, open: model !== null };
}
