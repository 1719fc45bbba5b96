import { useCallback, useEffect, useRef, useState } from 'react';
import { createMonitor, getCreateStatus, monitorKeys } from '@/monitorModel';
import { skipToken, useMutation, useQuery } from '@/query';
import { realtimeChannel } from '@/realtime';
import {
  CREATE_LIMIT_MS,
  CREATE_POLL_MS,
  IDLE_CREATION,
  endsCreation,
  stepCreation,
  type CreationEvent,
  type CreationReport,
  type CreationState,
  type StatusAnswer,
} from './creationRun';

export interface MonitorCreation {
  state: CreationState;
  /** `accepted` runs once the service has taken the topic (never for a replaced submission or a gone screen). */
  start: (topic: string, accepted?: () => void) => void;
  dismiss: () => void;
  leaveEarly: () => void;
}

interface Following {
  creation: CreationState;
  /** When polling gives up; set as the id arrives. */
  deadline: number;
  /** The latest report, a new object for each, so that each is passed on once. */
  report: CreationReport | null;
  /** The poll answer already taken into `creation`. */
  seen: StatusAnswer | undefined;
}

const NOT_FOLLOWING: Following = { creation: IDLE_CREATION, deadline: 0, report: null, seen: undefined };

function apply(following: Following, event: CreationEvent): Following {
  const step = stepCreation(following.creation, event);
  return { ...following, creation: step.state, report: step.report ?? following.report };
}

async function askStatus(id: string, deadline: number): Promise<StatusAnswer> {
  if (Date.now() >= deadline) return { type: 'timedOut' };
  try {
    return { type: 'status', status: await getCreateStatus(id) };
  } catch (error) {
    return { type: 'unreachable', error };
  }
}

/**
 * Follows one creation from the submitted topic to its end: the topic is a
 * mutation, the status a query polled while the run is followed. Only the
 * latest submission's answer arrives, a poll answer counts only for the run
 * still followed (not one left with "View later" or replaced by a new
 * submission), and nothing arrives once the screen is gone.
 */
export function useMonitorCreation(callbacks: { done: (id: string) => void; failed: () => void }): MonitorCreation {
  const [following, setFollowing] = useState<Following>(NOT_FOLLOWING);
  const { creation, deadline, report } = following;
  const latest = useRef(callbacks);
  useEffect(() => {
    latest.current = callbacks;
  });

  const { mutate } = useMutation({ mutationFn: (topic: string) => createMonitor(topic) });

  const id = creation.monitorId;
  const status = useQuery({
    // Before the id arrives the key names no monitor and nothing is asked.
    queryKey: monitorKeys.createStatus(id ?? ''),
    queryFn: creation.running && id !== null ? () => askStatus(id, deadline) : skipToken,
    // The next poll is due one interval after the last answer, until one ends the run.
    refetchInterval: (query) => (endsCreation(query.state.data) ? false : CREATE_POLL_MS),
    refetchIntervalInBackground: true,
  });
  const answer = status.data;
  const { refetch } = status;
  const followed = creation.running && id !== null ? id : null;
  const polling = useRef(false);
  useEffect(() => {
    polling.current = status.isFetching;
  });

  // The service says on the realtime channel when a creation ends, so the
  // ending is asked for at once instead of at the next poll. The poll it
  // brings forward resets the interval, so a creation costs no more requests
  // than polling alone; without the channel the polls still find the end.
  useEffect(() => {
    if (followed === null) return;
    return realtimeChannel.onCreationEnded(({ monitorId }) => {
      if (monitorId !== followed) return;
      if (!polling.current) {
        void refetch();
        return;
      }
      // The poll under way may have been answered before the ending was
      // stored; ask again only when it did not bring the end.
      void refetch({ cancelRefetch: false }).then((settled) => {
        if (!endsCreation(settled.data)) void refetch();
      });
    });
  }, [followed, refetch]);
  // Each answer is taken into the creation once, as it is rendered; the
  // reports it makes reach the page from the effect below.
  if (answer !== following.seen) {
    setFollowing((f) =>
      answer === undefined || id === null
        ? { ...f, seen: answer }
        : { ...apply(f, { type: 'answer', id, answer }), seen: answer },
    );
  }

  useEffect(() => {
    if (report === null) return;
    if (report.type === 'done') latest.current.done(report.id);
    else latest.current.failed();
  }, [report]);

  const start = useCallback(
    (input: string, accepted?: () => void) => {
      const topic = input.trim();
      if (topic === '') return;
      setFollowing((f) => apply(f, { type: 'submitted', topic }));
      mutate(topic, {
        onSuccess: (created) => {
          accepted?.();
          const limit = Date.now() + CREATE_LIMIT_MS;
          setFollowing((f) => ({
            ...apply(f, { type: 'created', id: created.id, createStep: created.createStep }),
            deadline: limit,
          }));
        },
        onError: (error) => setFollowing((f) => apply(f, { type: 'refused', error })),
      });
    },
    [mutate],
  );

  const dismiss = useCallback(() => setFollowing((f) => apply(f, { type: 'dismissed' })), []);
  const leaveEarly = useCallback(() => setFollowing((f) => apply(f, { type: 'left' })), []);

  return { state: creation, start, dismiss, leaveEarly };
}
