import { Link } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { cn, focusRing } from '@/kit';
import type { HeatRow, HomeMonitor } from './derive';

const rowLink = cn('block rounded-md px-2 py-1.5 transition-colors hover:bg-vale-surface-high/30', focusRing);

export function HeatSection({ rows }: { rows: readonly HeatRow[] }) {
  const { t } = useTranslation();
  return (
    <section aria-labelledby="home-heat" className="terminal-panel p-3">
      <h2 id="home-heat" className="mb-2 px-2 font-serif text-sm font-semibold text-vale-text">
        {t('home.heat')}
      </h2>
      <ol className="flex flex-col gap-1">
        {rows.map(({ monitor, heat, width }) => (
          <li key={monitor.id}>
            <Link to={monitor.link} className={rowLink}>
              <span className="flex items-baseline justify-between gap-2">
                <span className="min-w-0 truncate text-sm text-vale-text">{monitor.title}</span>
                <span className="shrink-0 font-mono text-xs tabular-nums text-vale-text">{heat.toFixed(1)}</span>
              </span>
              <span
                className="mt-1 block h-1.5 overflow-hidden rounded-full bg-vale-surface-high/40"
                aria-hidden="true"
              >
                <span className="tex-leather block h-full rounded-full" style={{ width: `${width}%` }} data-heat-bar />
              </span>
            </Link>
          </li>
        ))}
      </ol>
    </section>
  );
}

export function MatrixSection({ monitors }: { monitors: readonly HomeMonitor[] }) {
  const { t } = useTranslation();
  return (
    <section aria-labelledby="home-matrix" className="terminal-panel p-3">
      <h2 id="home-matrix" className="mb-2 px-2 font-serif text-sm font-semibold text-vale-text">
        {t('home.matrix')}
      </h2>
      <ul className="grid grid-cols-2 gap-2">
        {monitors.map((monitor) => (
          <li key={monitor.id} className="min-w-0">
            <Link
              to={monitor.link}
              className={cn(
                'flex h-full flex-col gap-1.5 rounded-md border border-vale-border/20 bg-vale-surface/70 p-2 transition-colors hover:bg-vale-surface-high/30',
                focusRing,
              )}
            >
              <span className="line-clamp-2 text-xs font-medium leading-snug text-vale-text">{monitor.title}</span>
              <span className="mt-auto flex items-center justify-between gap-1">
                <span
                  className={cn(
                    'rounded-sm px-1.5 py-0.5 text-[10px] font-semibold leading-none',
                    monitor.ready
                      ? 'bg-vale-green-tint text-vale-green-text'
                      : 'bg-vale-surface-high/50 text-vale-text',
                  )}
                >
                  {t(monitor.ready ? 'home.matrixReady' : 'home.matrixPending')}
                </span>
                <span className="text-[10px] tabular-nums text-vale-muted">
                  {t('home.matrixNodes', { count: monitor.sourceCount })}
                </span>
              </span>
            </Link>
          </li>
        ))}
      </ul>
    </section>
  );
}
