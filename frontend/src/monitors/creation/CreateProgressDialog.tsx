import { Paperclip } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from '@/i18n';
import { Button, cn, useModalFocus, useScrollLock } from '@/kit';
import { CREATE_STAGES, LEAVE_OFFER_DELAY_MS, leaveOffered, stageMarks } from './stages';
import type { CreationState } from './creationRun';

export interface CreateProgressDialogProps {
  state: CreationState;
  onDismiss: () => void;
  onLeaveEarly: () => void;
}

/** True once `LEAVE_OFFER_DELAY_MS` have passed since `monitorId` became known. */
function useWaitedSince(monitorId: string | null): boolean {
  const [waited, setWaited] = useState<string | null>(null);
  useEffect(() => {
    if (monitorId === null) return;
    const timer = setTimeout(() => setWaited(monitorId), LEAVE_OFFER_DELAY_MS);
    return () => clearTimeout(timer);
  }, [monitorId]);
  return monitorId !== null && waited === monitorId;
}

/**
 * The progress of one creation. While it runs the only ways out are "View
 * later", once offered, or the creation ending: no close button, no backdrop
 * click and no Escape.
 */
export function CreateProgressDialog({ state, onDismiss, onLeaveEarly }: CreateProgressDialogProps) {
  if (!state.open) return null;
  return <OpenDialog state={state} onDismiss={onDismiss} onLeaveEarly={onLeaveEarly} />;
}

function OpenDialog({ state, onDismiss, onLeaveEarly }: CreateProgressDialogProps) {
  const { t } = useTranslation();
  const headingId = useId();
  const sheetRef = useRef<HTMLDivElement>(null);
  const waited = useWaitedSince(state.monitorId);
  useScrollLock(true);
  useModalFocus(true, sheetRef);

  const failed = state.createStatus === 'failed';
  const done = state.currentStep === 'done';
  const marks = stageMarks(state.currentStep, failed);
  const caption = failed
    ? 'monitors.createFailed'
    : done
      ? 'monitors.createProgress.done'
      : 'monitors.createProgress.title';

  return createPortal(
    <div className="fixed inset-0 z-[55] flex items-center justify-center p-4" data-testid="create-progress">
      <div aria-hidden="true" className="absolute inset-0 bg-[rgb(58_40_24/0.45)] backdrop-blur-[2px]" />
      <div
        ref={sheetRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        tabIndex={-1}
        className="tex-paper relative w-full max-w-md rounded-md px-7 pt-8 pb-6 shadow-2xl outline-none"
      >
        <Paperclip
          size={28}
          aria-hidden="true"
          className="absolute -top-4 left-8 rotate-[-18deg] text-vale-muted drop-shadow-sm"
        />
        {/* A failure whose text is the caption itself is announced by the caption, not said twice. */}
        <p
          role={failed && state.error === caption ? 'alert' : undefined}
          className="text-[11px] font-semibold tracking-[0.2em] text-vale-muted uppercase"
        >
          {t(caption)}
        </p>
        <h2 id={headingId} className="mt-1 line-clamp-3 font-serif text-xl font-semibold break-words text-vale-text">
          {state.topic === '' ? '...' : state.topic}
        </h2>
        {failed && state.error && state.error !== caption ? (
          <p role="alert" className="mt-3 text-sm text-vale-danger">
            {t(state.error)}
          </p>
        ) : null}
        <ol className="relative mt-5 flex flex-col gap-4 pl-6">
          <span
            aria-hidden="true"
            className="absolute top-1.5 bottom-1.5 left-[5px] border-l border-dashed border-vale-border"
          />
          {CREATE_STAGES.map(({ stage, label, hint }, index) => {
            const mark = marks[index];
            return (
              <li
                key={stage}
                className="relative"
                data-stage={stage}
                data-mark={mark}
                aria-current={mark === 'current' ? 'step' : undefined}
              >
                <span
                  aria-hidden="true"
                  className={cn(
                    'absolute top-1 -left-6 size-[11px] rounded-full border-2 border-vale-surface',
                    mark === 'current' ? 'bg-vale-danger' : mark === 'completed' ? 'bg-vale-text' : 'bg-vale-border/60',
                  )}
                />
                <p className={cn('text-sm font-medium', mark === 'pending' ? 'text-vale-muted' : 'text-vale-text')}>
                  {t(label)}
                </p>
                <p className="mt-0.5 flex items-center gap-1.5 text-xs text-vale-muted">
                  {mark === 'current' ? (
                    <span aria-hidden="true" className="size-1.5 shrink-0 animate-pulse rounded-full bg-vale-danger" />
                  ) : null}
                  {t(hint)}
                </p>
              </li>
            );
          })}
        </ol>
        {leaveOffered(state, waited) ? (
          <div className="mt-6 border-t border-vale-border/30 pt-4">
            <p className="text-xs text-vale-muted">{t('monitors.createProgress.viewLaterHint')}</p>
            <div className="mt-3 flex justify-end">
              <Button variant="ghost" onClick={onLeaveEarly}>
                {t('monitors.createProgress.viewLater')}
              </Button>
            </div>
          </div>
        ) : null}
        {done || failed ? (
          <div className="mt-6 flex justify-end">
            <Button variant="primary" size="md" onClick={onDismiss}>
              {t('common.close')}
            </Button>
          </div>
        ) : null}
      </div>
    </div>,
    document.body,
  );
}
