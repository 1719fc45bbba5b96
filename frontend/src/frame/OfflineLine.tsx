import { useCallback, useEffect, useRef, useSyncExternalStore } from 'react';
import { WifiOff } from 'lucide-react';
import { useServiceReachable } from '@/api';
import { cn, focusRing } from '@/kit';
import { formatMonthDayTime, resolveTimeZone, splitDateTime, useTranslation } from '@/i18n';
import { useQueryClient, type QueryClient } from '@/query';
import { useSession } from '@/session';
import { askService } from './api';

/** How often the frame asks whether the service is back while it is away. */
export const OFFLINE_PROBE_MS = 5_000;

/** When the newest answer on hand was loaded (0 when there is none). */
function lastLoadedAt(client: QueryClient): number {
  let newest = 0;
  for (const query of client.getQueryCache().getAll()) {
    if (query.state.data !== undefined && query.state.dataUpdatedAt > newest) newest = query.state.dataUpdatedAt;
  }
  return newest;
}

function useLastLoadedAt(): number {
  const client = useQueryClient();
  const subscribe = useCallback((onChange: () => void) => client.getQueryCache().subscribe(onChange), [client]);
  return useSyncExternalStore(subscribe, () => lastLoadedAt(client));
}

/** The time of the last load: the hour alone today, with the day before. */
function loadedText(at: number, timeZone: string): string {
  const sameDay = splitDateTime(at, timeZone)?.date === splitDateTime(Date.now(), timeZone)?.date;
  return sameDay ? (splitDateTime(at, timeZone)?.time ?? '') : formatMonthDayTime(at, timeZone);
}

/**
 * One calm line while the service cannot be reached: the screens keep what
 * they last loaded, and the frame asks again on its own until it answers.
 */
export function OfflineLine() {
  const { t } = useTranslation();
  const reachable = useServiceReachable();
  const loadedAt = useLastLoadedAt();
  const timeZone = resolveTimeZone(useSession((state) => state.user?.timeZone));
  const asking = useRef(false);

  const ask = useCallback(() => {
    if (asking.current) return;
    asking.current = true;
    void askService()
      .catch(() => {})
      .finally(() => {
        asking.current = false;
      });
  }, []);

  useEffect(() => {
    if (reachable) return;
    const timer = window.setInterval(ask, OFFLINE_PROBE_MS);
    return () => window.clearInterval(timer);
  }, [reachable, ask]);

  if (reachable) return null;
  const text = loadedAt > 0 ? t('offline.line', { time: loadedText(loadedAt, timeZone) }) : t('offline.lineEmpty');
  return (
    <div
      role="status"
      data-testid="offline-line"
      className="flex items-center gap-3 border-b border-vale-border bg-vale-surface-high/70 px-4 py-1.5 text-xs text-vale-text"
    >
      <WifiOff size={14} aria-hidden="true" className="shrink-0 text-vale-muted" />
      <p className="min-w-0 flex-1 truncate" title={text}>
        {text}
      </p>
      <button
        type="button"
        onClick={ask}
        className={cn('shrink-0 rounded-sm font-semibold underline underline-offset-2 hover:no-underline', focusRing)}
      >
        {t('offline.retry')}
      </button>
    </div>
  );
}
