import type { ReactNode } from 'react';
import { cn } from './cn';

export function Timeline({
  className,
  children,
  ...rest
}: {
  className?: string;
  children: ReactNode;
  'aria-label'?: string;
}) {
  return (
    <ol className={cn('flex flex-col', className)} {...rest}>
      {children}
    </ol>
  );
}

export interface TimelineItemProps {
  /** Text of the stamp column (a date, a time); no column when left out. */
  stamp?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** One entry: stamp column, a rail with a hollow dot and a line down to the next entry, then the content. */
export function TimelineItem({ stamp, className, children }: TimelineItemProps) {
  return (
    <li className={cn('group/timeline flex gap-3', className)}>
      {stamp !== undefined ? (
        <div className="w-13 shrink-0 pt-0.5 text-right text-xs text-vale-muted tabular-nums md:w-20">{stamp}</div>
      ) : null}
      <div aria-hidden="true" className="flex w-2.5 shrink-0 flex-col items-center pt-1.5">
        <span className="size-2 shrink-0 rounded-full border-[1.5px] border-vale-accent bg-vale-bg md:size-2.5" />
        <span className="mt-1 w-px flex-1 bg-vale-border/25 group-last/timeline:hidden" />
      </div>
      <div className="min-w-0 flex-1 pb-5 group-last/timeline:pb-4">{children}</div>
    </li>
  );
}
