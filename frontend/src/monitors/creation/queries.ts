import { getCreateStatus, monitorKeys } from '@/monitorModel';
import { queryOptions, skipToken, useQuery } from '@/query';
import { CREATE_POLL_MS, endsCreation, type StatusAnswer } from './creationRun';

async function askStatus(id: string, deadline: number): Promise<StatusAnswer> {
  if (Date.now() >= deadline) return { type: 'timedOut' };
  try {
    return { type: 'status', status: await getCreateStatus(id) };
  } catch (error) {
    return { type: 'unreachable', error };
  }
}

/**
 * A followed creation's status, as the step that reads it wants it: an
 * answer, the service out of reach, or the time to give up. Before the id
 * arrives the key names no monitor and nothing is asked.
 */
export function creationStatusQueryOptions(id: string | null, following: boolean, deadline: number) {
  return queryOptions({
    queryKey: monitorKeys.createStatus(id ?? ''),
    queryFn: following && id !== null ? () => askStatus(id, deadline) : skipToken,
  });
}

/** Polled while the run is followed: the next poll is due one interval after the last answer, until one ends the run. */
export function useCreationStatus(id: string | null, following: boolean, deadline: number) {
  return useQuery({
    ...creationStatusQueryOptions(id, following, deadline),
    refetchInterval: (query) => (endsCreation(query.state.data) ? false : CREATE_POLL_MS),
    refetchIntervalInBackground: true,
  });
}
