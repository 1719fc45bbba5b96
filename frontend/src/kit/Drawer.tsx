import { X } from 'lucide-react';
import { useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from '@/i18n';
import { cn } from './cn';
import { IconButton } from './IconButton';
import { useEscape, useModalFocus, useScrollLock } from './overlay';

export interface DrawerProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  headerExtra?: ReactNode;
  /** Extra classes of the panel, e.g. a larger `md:max-w-*` for a wider drawer. */
  panelClassName?: string;
}

/** A modal side panel at the right edge of the window. */
export function Drawer({
  open,
  onClose,
  title,
  description,
  children,
  footer,
  headerExtra,
  panelClassName,
}: DrawerProps) {
  const { t } = useTranslation();
  const panelRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const descriptionId = useId();
  useScrollLock(open);
  useEscape(open, onClose);
  useModalFocus(open, panelRef);
  if (!open) return null;
  return createPortal(
    <div className="fixed inset-0 z-50">
      <button
        type="button"
        tabIndex={-1}
        aria-label={t('a11y.closeDrawer')}
        onClick={onClose}
        className="absolute inset-0 h-full w-full cursor-default bg-vale-bg/55"
      />
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={description ? descriptionId : undefined}
        tabIndex={-1}
        className={cn(
          'absolute inset-y-0 right-0 flex w-full flex-col border-l border-vale-border/25 bg-vale-surface shadow-2xl outline-none md:max-w-[36rem]',
          panelClassName,
        )}
      >
        <div className="flex items-start gap-3 border-b border-vale-border/15 px-5 py-4">
          <div className="min-w-0 flex-1">
            <h2 id={titleId} className="font-serif text-lg font-semibold text-vale-text">
              {title}
            </h2>
            {description ? (
              <p id={descriptionId} className="mt-0.5 text-sm text-vale-muted">
                {description}
              </p>
            ) : null}
          </div>
          {headerExtra}
          <IconButton label={t('common.close')} icon={<X size={18} aria-hidden="true" />} onClick={onClose} />
        </div>
        <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">{children}</div>
        {footer ? <div className="bg-vale-sidebar px-5 py-3 text-vale-on-accent">{footer}</div> : null}
      </div>
    </div>,
    document.body,
  );
}
