import { useEffect, useMemo, useState } from 'react';
import { formatRelativeShort, useTranslation } from '@/i18n';
import { openReader } from '@/feed';
import { cn, focusRing } from '@/kit';
import type { GateTapeItem } from '@/monitorModel';
import { dedupeTape, tickerRows } from './derive';

export const TICKER_STEP_MS = 3800;

/**
 * Recent gate decisions, three rows at a time. The position lives here so
 * that a ticker step redraws the ticker alone.
 */
export function GateTicker({ tape, timeZone }: { tape: readonly GateTapeItem[]; timeZone: string }) {
  const { t } = useTranslation();
  const entries = useMemo(() => dedupeTape(tape), [tape]);
  const [position, setPosition] = useState(0);
  const moving = entries.length >= 2;

  useEffect(() => {
    if (!moving) return;
    const timer = window.setInterval(() => setPosition((p) => p + 1), TICKER_STEP_MS);
    return () => window.clearInterval(timer);
  }, [moving]);

  const rows = tickerRows(entries, position);
  return (
    <div className="flex h-[6.75rem] flex-col justify-center" data-testid="gate-ticker">
      {rows.length === 0 ? (
        <p className="flex items-center justify-center gap-2 text-sm text-vale-muted">
          <span className="size-1.5 animate-pulse rounded-full bg-vale-muted" aria-hidden="true" />
          {t('home.gateListening')}
        </p>
      ) : (
        <ol aria-label={t('home.gateTicker')} className="flex flex-col gap-1">
          {rows.map(({ entry, current }) => {
            const wake = entry.item.action === 'wake';
            const feedItemId = entry.item.feedItemId;
            const read = feedItemId ? () => openReader(feedItemId, entry.item.monitorId) : undefined;
            return (
              <li
                key={`${entry.item.id}:${current ? 'current' : 'faded'}`}
                data-current={current ? 'true' : undefined}
                // The faded rows only preview the neighbours that the ticker reaches in turn.
                aria-hidden={current ? undefined : true}
                // Faded rows open on a click too; the current row's headline is the keyboard's way in.
                onClick={current ? undefined : read}
                className={cn(
                  'relative flex h-8 min-w-0 items-center gap-2 rounded-sm pl-3 pr-1',
                  read && 'cursor-pointer',
                  current ? 'bg-vale-surface-high/25' : 'opacity-[0.42]',
                )}
              >
                {current ? (
                  <span className="absolute inset-y-1 left-0 w-[3px] rounded-full bg-vale-text" aria-hidden="true" />
                ) : null}
                <span
                  className={cn(
                    'shrink-0 rounded-sm px-1.5 py-0.5 text-[10px] font-semibold leading-none',
                    wake
                      ? 'tex-leather-dark text-vale-gold'
                      : 'border border-vale-border/35 bg-vale-surface text-vale-text',
                  )}
                >
                  {t(wake ? 'home.gatePush' : 'home.gateDrop')}
                </span>
                {current && read ? (
                  <button
                    type="button"
                    onClick={read}
                    className={cn(
                      'min-w-0 flex-1 truncate rounded-sm text-left text-[14px] font-medium text-vale-text hover:underline',
                      focusRing,
                    )}
                  >
                    {entry.headline}
                  </button>
                ) : (
                  <span
                    className={cn(
                      'min-w-0 flex-1 truncate text-vale-text',
                      current ? 'text-[14px] font-medium' : 'text-[13px]',
                    )}
                  >
                    {entry.headline}
                  </span>
                )}
                <span className="shrink-0 text-[11px] tabular-nums text-vale-muted">
                  {formatRelativeShort(entry.item.createdAt, timeZone)}
                </span>
              </li>
            );
          })}
        </ol>
      )}
    </div>
  );
}
