import { useEffect, useState } from 'react';
import { useServiceReachable } from '@/api';
import { translate } from '@/i18n';
import {
  createErrorMessageKey,
  isBaselineCatchingUp,
  type MonitorIntelligence,
  type MonitorRecord,
} from '@/monitorModel';
import { errorText, workspaceListQueryOptions } from '@/monitors/workspace';
import { useQuery, useQueryClient, type QueryClient } from '@/query';
import { startRun, stepRun, type RunAsk, type RunInput } from './initialRun';
import {
  ForeignIntelligence,
  overviewIntelligenceQueryOptions,
  refreshInterval,
  runCreateStatusQueryOptions,
  shownBriefQueryOptions,
  useShownBrief,
} from './queries';

export type PageError = { text: string; kind: 'creation' | 'invalid' | 'detail' } | null;

export interface OverviewIntelligence {
  /** The brief shown: the query's answer, or the kept one while the service is away. */
  intelligence: MonitorIntelligence | undefined;
  /** The initial run is under way. */
  running: boolean;
  /** The periodic refresh renews the brief (the run has ended and found the monitor). */
  refreshing: boolean;
  pageError: PageError;
}

// The run's requests say at once when the service is away, as the run's own
// waits are its retries; the screen's queries keep their shared rules.
const RUN_FETCH = { staleTime: 0, retry: false, networkMode: 'always' } as const;

async function answerFor(what: RunAsk, id: string, queryClient: QueryClient): Promise<RunInput> {
  switch (what) {
    case 'createStatus':
      try {
        return {
          type: 'createStatus',
          status: await queryClient.fetchQuery({ ...runCreateStatusQueryOptions(id), ...RUN_FETCH }),
        };
      } catch {
        return { type: 'createStatus', status: null };
      }
    case 'list':
      // The list read here is the workspace's too.
      try {
        const list = await queryClient.fetchQuery({ ...workspaceListQueryOptions(), ...RUN_FETCH });
        return { type: 'list', ok: true, row: list.find((r) => r.id === id) };
      } catch {
        return { type: 'list', ok: false };
      }
    case 'intelligence':
      try {
        const answer = await queryClient.fetchQuery({ ...overviewIntelligenceQueryOptions(id), ...RUN_FETCH });
        return { type: 'intelligence', answer };
      } catch (error) {
        // An answer for another monitor is handed to the step, which waits for this one's.
        if (error instanceof ForeignIntelligence) return { type: 'intelligence', answer: error.answer ?? null };
        return { type: 'intelligence', answer: null, error };
      }
  }
}

/**
 * The overview's brief for one monitor. The initial run follows creation,
 * then the first intelligence, for at most three minutes: `stepRun` decides
 * each request from the answer before it, and every request is asked through
 * the screen's queries, so the answers it learns are the ones the periodic
 * refresh renews afterwards and the workspace list shows. An answer that
 * arrives after the screen left the monitor is dropped.
 */
export function useOverviewIntelligence(id: string, row: MonitorRecord | undefined): OverviewIntelligence {
  const queryClient = useQueryClient();
  const catchingUp = isBaselineCatchingUp(row?.baselineStatus);
  const [running, setRunning] = useState(true);
  const [runError, setRunError] = useState<PageError>(null);
  const settled = runError?.kind === 'creation' || runError?.kind === 'invalid';
  const refreshing = !running && !settled;

  // The refresh waits one interval before its first request, as every later
  // one does; failures are silent and keep what is shown, and the next tick
  // tries again.
  const fresh =
    useQuery({
      ...overviewIntelligenceQueryOptions(id),
      enabled: refreshing,
      refetchInterval: (query) => refreshInterval(query.state.data, catchingUp),
      refetchIntervalInBackground: true,
    }).data ?? undefined;

  useEffect(() => {
    let abandoned = false;
    let timer: number | undefined;
    let state = startRun(id, Date.now());
    const listKey = workspaceListQueryOptions().queryKey;
    const findRow = () => queryClient.getQueryData(listKey)?.find((r) => r.id === id);

    const feed = (input: RunInput) => {
      if (abandoned) return;
      const step = stepRun(state, input);
      state = step.state;
      for (const effect of step.effects) {
        if (effect.type === 'rowStatus') {
          queryClient.setQueryData(listKey, (previous) =>
            previous?.map((r) =>
              r.id === id ? { ...r, createStatus: effect.createStatus, createStep: effect.createStep } : r,
            ),
          );
        } else if (effect.type === 'creationFailed') {
          setRunError({ text: translate(createErrorMessageKey(effect.code)), kind: 'creation' });
        } else if (effect.type === 'invalid') {
          setRunError({ text: translate('monitors.invalidId'), kind: 'invalid' });
        } else if (effect.type === 'detailFailed') {
          setRunError({ text: errorText(effect.error, 'monitors.loadDetailFailed'), kind: 'detail' });
          queryClient.setQueryData(overviewIntelligenceQueryOptions(id).queryKey, null);
        }
        // An intelligence answer is already in the query the screen reads.
      }
      const command = step.command;
      if (command.type === 'stop') setRunning(false);
      else if (command.type === 'wait') {
        timer = window.setTimeout(() => feed({ type: 'pass', row: findRow(), now: Date.now() }), command.ms);
      } else void answerFor(command.what, id, queryClient).then(feed);
    };
    feed({ type: 'pass', row: findRow(), now: Date.now() });
    return () => {
      abandoned = true;
      window.clearTimeout(timer);
      // What the run still asks about this monitor alone is not waited for.
      void queryClient.cancelQueries({ queryKey: overviewIntelligenceQueryOptions(id).queryKey, exact: true });
      void queryClient.cancelQueries({ queryKey: runCreateStatusQueryOptions(id).queryKey, exact: true });
    };
  }, [id, queryClient]);

  // The brief last shown is kept, so that a start without the service opens on
  // it; it stands in only until the service answers.
  const shownBrief = useShownBrief(id);
  useEffect(() => {
    if (fresh?.monitorId === id) queryClient.setQueryData(shownBriefQueryOptions(id).queryKey, fresh);
  }, [fresh, id, queryClient]);
  const reachable = useServiceReachable();
  const standIn = !fresh && !reachable && shownBrief?.monitorId === id ? shownBrief : undefined;

  // A renewed answer mends a failed detail load (which emptied the brief); while
  // the service is away the frame's offline line says why the kept brief is shown instead.
  const pageError = (fresh || standIn) && runError?.kind === 'detail' ? null : runError;
  return { intelligence: fresh ?? standIn, running, refreshing, pageError };
}
