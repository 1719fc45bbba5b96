import { CircleAlert, CircleCheck, Info, TriangleAlert, type LucideIcon } from 'lucide-react';
import { createPortal } from 'react-dom';
import { cn } from './cn';
import { noticeStore, type NoticeType } from './noticeStore';

const looks: Record<NoticeType, { icon: LucideIcon; colour: string; border: string }> = {
  success: { icon: CircleCheck, colour: 'text-vale-green-text', border: 'border-vale-green-text/30' },
  error: { icon: CircleAlert, colour: 'text-vale-danger', border: 'border-vale-danger/30' },
  info: { icon: Info, colour: 'text-vale-accent', border: 'border-vale-accent/30' },
  warning: { icon: TriangleAlert, colour: 'text-vale-warn', border: 'border-vale-warn/30' },
};

/** Draws the notice of `noticeStore` at the top centre of the window. */
export function TransientNotice() {
  const notice = noticeStore((state) => state.notice);
  const look = notice ? looks[notice.type] : null;
  const Icon = look?.icon;
  return createPortal(
    <div
      aria-live="polite"
      className="pointer-events-none fixed inset-x-0 top-4 z-[70] flex justify-center px-4 md:top-6"
    >
      {notice && look && Icon ? (
        <div
          key={notice.id}
          role={notice.type === 'error' ? 'alert' : 'status'}
          aria-live="polite"
          data-notice-type={notice.type}
          className={cn(
            'terminal-panel pointer-events-auto flex max-w-md items-start gap-2 border px-4 py-2.5 text-sm text-vale-text shadow-lg [overflow-wrap:anywhere]',
            look.border,
          )}
        >
          <Icon aria-hidden="true" size={18} className={cn('mt-px shrink-0', look.colour)} />
          <span className="min-w-0">{notice.message}</span>
        </div>
      ) : null}
    </div>,
    document.body,
  );
}
