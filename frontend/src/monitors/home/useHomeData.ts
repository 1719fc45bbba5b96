import { useEffect, useState } from 'react';
import { ApiError } from '@/api';
import {
  getGateTape,
  keepStable,
  type GateTapeItem,
  type HomeFeed,
  type MetricsSummary,
  type MonitorRecord,
} from '@/monitors/model';
import { takeHomeRequests } from './prefetch';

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

const EMPTY: HomeData = { monitors: null, summary: null, summaryDone: false, feed: null, tape: [], failure: null };

function messageOf(error: unknown): string {
  return error instanceof ApiError ? error.message.trim() : '';
}

/**
 * Loads the page's four answers on entry and the gate tape again every 20 s.
 * Answers that arrive after the page was left are dropped, and the refresh
 * stops with it.
 */
export function useHomeData(): HomeData {
  const [data, setData] = useState<HomeData>(EMPTY);

  useEffect(() => {
    let active = true;
    const update = (change: (current: HomeData) => HomeData) => {
      if (active) setData(change);
    };

    const first = takeHomeRequests();
    // The summary and the tape only decorate the board; the page stands without them.
    first.summary.then(
      (summary) => update((current) => ({ ...current, summary, summaryDone: true })),
      () => update((current) => ({ ...current, summary: null, summaryDone: true })),
    );
    // A slow tape answer that a later request overtook would put an older tape back.
    let tapeRequest = 0;
    const loadTape = (answer: Promise<GateTapeItem[]> = getGateTape()) => {
      const request = ++tapeRequest;
      return answer.then(
        (tape) => {
          if (request === tapeRequest) update((current) => ({ ...current, tape: keepStable(current.tape, tape) }));
        },
        // A failed refresh keeps the tape already shown.
        () => undefined,
      );
    };
    void loadTape(first.tape);

    first.monitorsAndFeed.then(
      ([monitors, feed]) => update((current) => ({ ...current, monitors, feed, failure: null })),
      (error: unknown) => update((current) => ({ ...current, monitors: null, feed: null, failure: messageOf(error) })),
    );

    const timer = window.setInterval(() => void loadTape(), TAPE_REFRESH_MS);
    return () => {
      active = false;
      window.clearInterval(timer);
    };
  }, []);

  return data;
}
