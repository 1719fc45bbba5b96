import { Paperclip } from 'lucide-react';
import type { ReactNode } from 'react';
import { cn } from '@/kit';

export interface PagePanelProps {
  title?: ReactNode;
  headerRight?: ReactNode;
  children?: ReactNode;
  className?: string;
}

/** The paper page body of the monitor and notification screens; callers that scroll inside it fix its height. */
export function PagePanel({ title, headerRight, children, className }: PagePanelProps) {
  return (
    <section className={cn('tex-paper flex min-h-full flex-col px-6 py-5 sm:px-8 sm:py-6', className)}>
      {title !== undefined ? (
        <header className="mb-3 flex items-center gap-3">
          <div className="flex min-w-0 flex-1 items-center gap-2">
            <Paperclip size={16} aria-hidden="true" className="shrink-0 text-vale-muted" />
            <h1 className="truncate font-serif text-lg font-semibold text-vale-text sm:text-xl">{title}</h1>
          </div>
          {headerRight ? <div className="flex shrink-0 items-center gap-2">{headerRight}</div> : null}
        </header>
      ) : null}
      {children}
    </section>
  );
}
