import { createContext, useCallback, useContext, useId, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from '@/i18n';
import { Button } from './Button';
import { useEscape, useModalFocus, useScrollLock } from './overlay';

export interface ConfirmOptions {
  title: ReactNode;
  description?: ReactNode;
  confirmText?: string;
  cancelText?: string;
  /** Draws the confirm button in the danger colour and gives the first focus to cancel. */
  danger?: boolean;
}

export type ConfirmFn = (options: ConfirmOptions) => Promise<boolean>;

const ConfirmContext = createContext<ConfirmFn | null>(null);
let requestSeq = 0;

interface Pending {
  id: number;
  options: ConfirmOptions;
  resolve: (confirmed: boolean) => void;
}

/** Gives `confirm`; throws outside `ConfirmProvider`. */
export function useConfirm(): ConfirmFn {
  const confirm = useContext(ConfirmContext);
  if (!confirm) throw new Error('useConfirm must be used within ConfirmProvider');
  return confirm;
}

export function ConfirmProvider({ children }: { children: ReactNode }) {
  const [pending, setPending] = useState<Pending | null>(null);
  const pendingRef = useRef<Pending | null>(null);

  const confirm = useCallback<ConfirmFn>(
    (options) =>
      new Promise<boolean>((resolve) => {
        // One dialog at a time: a second request cancels the first, whose
        // caller then goes on as if the user had said no.
        pendingRef.current?.resolve(false);
        const next = { id: ++requestSeq, options, resolve };
        pendingRef.current = next;
        setPending(next);
      }),
    [],
  );

  const settle = useCallback((confirmed: boolean) => {
    const current = pendingRef.current;
    if (!current) return;
    pendingRef.current = null;
    setPending(null);
    current.resolve(confirmed);
  }, []);

  return (
    <ConfirmContext.Provider value={confirm}>
      {children}
      {pending ? <ConfirmDialog key={pending.id} options={pending.options} onSettle={settle} /> : null}
    </ConfirmContext.Provider>
  );
}

function ConfirmDialog({ options, onSettle }: { options: ConfirmOptions; onSettle: (confirmed: boolean) => void }) {
  const { t } = useTranslation();
  const panelRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const confirmRef = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const descriptionId = useId();
  useScrollLock(true);
  useEscape(true, () => onSettle(false));
  useModalFocus(true, panelRef, options.danger ? cancelRef : confirmRef);
  return createPortal(
    <div className="fixed inset-0 z-[60] flex items-center justify-center p-4">
      <div
        aria-hidden="true"
        onClick={() => onSettle(false)}
        className="absolute inset-0 bg-vale-bg/85 backdrop-blur-sm"
        data-testid="confirm-overlay"
      />
      <div
        ref={panelRef}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={options.description ? descriptionId : undefined}
        tabIndex={-1}
        className="terminal-panel relative w-full max-w-md rounded-2xl p-6 shadow-2xl outline-none"
      >
        <h2 id={titleId} className="font-serif text-lg font-semibold text-vale-text">
          {options.title}
        </h2>
        {options.description ? (
          <p id={descriptionId} className="mt-2 text-sm text-vale-muted">
            {options.description}
          </p>
        ) : null}
        <div className="mt-6 flex justify-end gap-3">
          <Button ref={cancelRef} variant="outline" size="md" onClick={() => onSettle(false)}>
            {options.cancelText ?? t('common.cancel')}
          </Button>
          <Button
            ref={confirmRef}
            variant="primary"
            size="md"
            onClick={() => onSettle(true)}
            className={options.danger ? 'bg-vale-danger bg-none text-white shadow-none' : undefined}
          >
            {options.confirmText ?? t('common.confirm')}
          </Button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
