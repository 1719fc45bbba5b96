import { keepStable, listMonitors, monitorKeys, type MonitorRecord } from '@/monitorModel';
import { queryOptions, useQuery } from '@/query';

const LIST_HOURS = 2160;

// A reload asked before a removal may still answer with the removed row, and
// cancelling it would lose what else it brings (a new subscription). So every
// load is numbered, and a removed id keeps the number of the newest load
// started before its removal; that load and older ones leave the row out.
// Module-wide, because a load started by an earlier visit of the page may
// answer into the cache this visit shows.
let loads = 0;
const removedAt = new Map<string, number>();

async function loadList(): Promise<MonitorRecord[]> {
  const load = ++loads;
  const answer = await listMonitors(LIST_HOURS);
  return answer.filter((monitor) => (removedAt.get(monitor.id) ?? 0) < load);
}

/** A monitor deleted or left: the loads started before now leave it out. */
export function markRemoved(id: string): void {
  removedAt.set(id, loads);
}

/** The Watchdesk's list: every monitor of the last 90 days. */
export function watchdeskListQueryOptions() {
  return queryOptions({
    queryKey: monitorKeys.list(LIST_HOURS),
    queryFn: loadList,
    structuralSharing: (previous, next) => keepStable(previous as MonitorRecord[] | undefined, next as MonitorRecord[]),
  });
}

export function useWatchdeskList() {
  return useQuery(watchdeskListQueryOptions());
}
