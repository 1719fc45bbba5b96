import { useEffect, useId, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from '@/i18n';
import { cn, focusRing, useMediaQuery, useModalFocus, useScrollLock } from '@/kit';
import { copyShareCard, saveShareCard } from './capture';
import type { ShareCardModel } from './model';
import { NARROW_CARD_WIDTH, SHARE_COLORS, ShareCard, WIDE_CARD_WIDTH } from './ShareCard';

export const WIDE_PREVIEW_QUERY = '(min-width: 720px)';

type Export = 'copy' | 'save';

function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => resolve());
    else setTimeout(resolve, 16);
  });
}

export interface SharePreviewProps {
  model: ShareCardModel;
  onClose: () => void;
}

/** The modal preview of one card, with copy and save. */
export function SharePreview({ model, onClose }: SharePreviewProps) {
  const { t } = useTranslation();
  const wide = useMediaQuery(WIDE_PREVIEW_QUERY);
  const width = wide ? WIDE_CARD_WIDTH : NARROW_CARD_WIDTH;
  const titleId = useId();
  const panelRef = useRef<HTMLDivElement>(null);
  const cardRef = useRef<HTMLElement>(null);
  const [running, setRunning] = useState<Export | null>(null);
  const [glyphOnly, setGlyphOnly] = useState(false);
  // The flag is read by handlers that outlive a render; state alone would be one render late.
  const busy = useRef(false);
  useScrollLock(true);
  useModalFocus(true, panelRef);

  const close = () => {
    if (!busy.current) onClose();
  };

  useEffect(() => {
    // Caught before anything else on the page, so a drawer behind does not close too.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (!busy.current) onClose();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onClose]);

  const run = async (kind: Export) => {
    if (busy.current) return;
    busy.current = true;
    setRunning(kind);
    setGlyphOnly(true);
    let done = false;
    try {
      await nextFrame();
      await nextFrame();
      const card = cardRef.current;
      if (!card) return;
      done = kind === 'copy' ? await copyShareCard(card) : (await saveShareCard(card)) === 'saved';
    } finally {
      busy.current = false;
      setRunning(null);
      setGlyphOnly(false);
    }
    if (done) onClose();
  };

  const exportButton =
    'flex w-full items-center justify-center rounded-md px-3 py-2 text-sm font-semibold transition disabled:cursor-wait';
  return createPortal(
    <div className="fixed inset-0 z-[70] flex items-center justify-center" style={{ padding: wide ? 32 : 16 }}>
      <button
        type="button"
        tabIndex={-1}
        aria-label={t('common.cancel')}
        onClick={close}
        className="absolute inset-0 h-full w-full cursor-default"
        style={{ backgroundColor: 'rgba(243,234,216,0.88)' }}
      />
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        data-testid="share-preview"
        className={cn(
          'relative flex overflow-hidden rounded-lg border shadow-xl outline-none',
          wide ? 'flex-row' : 'w-full flex-col',
        )}
        style={{
          backgroundColor: SHARE_COLORS.card,
          borderColor: 'rgba(58,36,22,0.18)',
          color: SHARE_COLORS.ink,
          minHeight: 'min(500px, calc(100vh - 64px))',
          maxHeight: 'min(640px, calc(100vh - 64px))',
          maxWidth: wide ? undefined : width,
        }}
      >
        <div className="min-h-0 flex-1 overflow-auto" style={{ backgroundColor: SHARE_COLORS.paper }}>
          <ShareCard ref={cardRef} model={model} width={width} glyphOnly={glyphOnly} />
        </div>
        <div className={cn('flex shrink-0 flex-col gap-2 p-4', wide ? 'w-[200px]' : 'w-full')}>
          <h2 id={titleId} className="font-serif text-base font-semibold">
            {t('share.previewTitle')}
          </h2>
          <p className="mb-2 text-xs" style={{ color: SHARE_COLORS.muted }}>
            {t('share.previewHint')}
          </p>
          <button
            type="button"
            disabled={running !== null}
            onClick={() => void run('copy')}
            className={cn(exportButton, focusRing)}
            style={{
              backgroundColor: SHARE_COLORS.wood,
              color: SHARE_COLORS.cream,
              opacity: running === 'save' ? 0.7 : undefined,
            }}
          >
            {running === 'copy' ? t('share.generating') : t('share.copy')}
          </button>
          <button
            type="button"
            disabled={running !== null}
            onClick={() => void run('save')}
            className={cn(exportButton, 'border', focusRing)}
            style={{
              borderColor: 'rgba(58,36,22,0.35)',
              color: SHARE_COLORS.wood,
              opacity: running === 'copy' ? 0.7 : undefined,
            }}
          >
            {running === 'save' ? t('share.generating') : t('share.save')}
          </button>
          <button
            type="button"
            disabled={running !== null}
            onClick={close}
            className={cn('rounded-md px-3 py-1.5 text-sm disabled:cursor-wait', focusRing)}
            style={{ color: SHARE_COLORS.muted }}
          >
            {t('common.cancel')}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
