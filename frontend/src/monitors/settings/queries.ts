import { getMonitor, monitorKeys, type MonitorRecord } from '@/monitorModel';
import { queryOptions, useQuery } from '@/query';

// Each answer of a load carries the number of that load: the editors are
// filled once per answer, and the page's own writes into the cached record
// (a switch, a save) keep the number, so they never refill the editors.
let loads = 0;

export interface Loaded {
  load: number;
  record: MonitorRecord;
}

/** The record the settings page edits, numbered by its load. */
export function monitorSettingsQueryOptions(id: string) {
  return queryOptions({
    queryKey: monitorKeys.settings(id),
    queryFn: async (): Promise<Loaded> => {
      const load = ++loads;
      return { load, record: await getMonitor(id) };
    },
  });
}

export function useMonitorSettingsRecord(id: string) {
  return useQuery(monitorSettingsQueryOptions(id));
}
