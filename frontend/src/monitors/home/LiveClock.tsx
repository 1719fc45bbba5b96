import { useEffect, useState } from 'react';
import { useTranslation } from '@/i18n';
import { cn } from '@/kit';
import { clockLine } from './derive';

/** Keeps its own once-a-second state so that the rest of the page does not redraw with it. */
export function LiveClock({ timeZone, className }: { timeZone: string; className?: string }) {
  const { t } = useTranslation();
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, []);
  return (
    <div className={cn('flex flex-col items-end gap-0.5', className)} data-testid="live-clock">
      <span className="flex items-center gap-1.5 text-[11px] font-semibold tracking-[0.18em] text-vale-danger">
        <span className="relative flex size-2" aria-hidden="true">
          <span className="absolute inline-flex size-full animate-ping rounded-full bg-vale-danger/60" />
          <span className="relative inline-flex size-2 rounded-full bg-vale-danger" />
        </span>
        {t('home.live')}
      </span>
      <time className="font-mono text-sm tabular-nums text-vale-text">{clockLine(now, timeZone)}</time>
    </div>
  );
}
