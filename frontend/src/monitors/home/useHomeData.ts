import { useEffect, useRef } from 'react';
import { serviceMessage } from '@/api';
import { onNotificationEvents } from '@/inbox';
import { askAgain, useQuery, useQueryClient } from '@/query';
import {
  getGateTape,
  getHomeFeed,
  getMetricsSummary,
  listMonitors,
  monitorKeys,
  type GateTapeItem,
  type HomeFeed,
  type MetricsSummary,
  type MonitorRecord,
} from '@/monitorModel';
import { HOME_WINDOW_HOURS, takeHomeRequests, type HomeRequests } from './prefetch';

export { HOME_WINDOW_HOURS } from './prefetch';
export const TAPE_REFRESH_MS = 20_000;

export interface HomeData {
  monitors: MonitorRecord[] | null;
  summary: MetricsSummary | null;
  /** The summary has answered or failed; until then its counters are not known. */
  summaryDone: boolean;
  feed: HomeFeed | null;
  tape: GateTapeItem[];
  /** Null unless the first load failed; empty when the failure carried no message of its own. */
  failure: string | null;
}

const NO_TAPE: GateTapeItem[] = [];

/**
 * Loads the page's four answers on entry and the gate tape again every 20 s.
 * Answers that arrive after the page was left are dropped, and the refresh
 * stops with it.
 */
export function useHomeData(): HomeData {
  const queryClient = useQueryClient();
  // The first answers may already be on their way (the frame's gate starts them); each is taken
  // once, and only when a query runs: a render React discards must not start requests of its own.
  const first = useRef<HomeRequests | null>(null);
  const taken = useRef<Partial<Record<keyof HomeRequests, boolean>>>({});
  function once<K extends keyof HomeRequests>(name: K, fresh: () => HomeRequests[K]): HomeRequests[K] {
    if (taken.current[name]) return fresh();
    taken.current[name] = true;
    first.current ??= takeHomeRequests();
    return first.current[name];
  }

  const board = useQuery({
    queryKey: monitorKeys.homeBoard(HOME_WINDOW_HOURS),
    queryFn: () =>
      once('monitorsAndFeed', () => Promise.all([listMonitors(HOME_WINDOW_HOURS), getHomeFeed(HOME_WINDOW_HOURS)])),
  });
  // The summary and the tape only decorate the board; the page stands without them.
  const summary = useQuery({
    queryKey: monitorKeys.homeSummary(HOME_WINDOW_HOURS),
    queryFn: () => once('summary', () => getMetricsSummary(HOME_WINDOW_HOURS)),
  });
  // A failed refresh keeps the tape already shown.
  const tape = useQuery({
    queryKey: monitorKeys.homeTape,
    queryFn: () => once('tape', () => getGateTape()),
  });
  // Every 20 s a new read replaces one still under way, whose late answer
  // would put an older tape back (an interval refetch would wait for it instead).
  useEffect(() => {
    const timer = window.setInterval(
      () => void askAgain(queryClient, { queryKey: monitorKeys.homeTape }),
      TAPE_REFRESH_MS,
    );
    return () => window.clearInterval(timer);
  }, [queryClient]);

  // A live alert means the day's developments changed: fetch them again
  // quietly, keeping what is shown when nothing changed or the call fails.
  useEffect(
    () =>
      onNotificationEvents(() => {
        void askAgain(queryClient, { queryKey: monitorKeys.homeBoard(HOME_WINDOW_HOURS) });
        void askAgain(queryClient, { queryKey: monitorKeys.homeTape });
      }),
    [queryClient],
  );

  const [monitors, feed] = board.data ?? [null, null];
  return {
    monitors,
    feed,
    summary: summary.data ?? null,
    summaryDone: !summary.isPending,
    tape: tape.data ?? NO_TAPE,
    failure: board.isError && !board.data ? serviceMessage(board.error) : null,
  };
}
