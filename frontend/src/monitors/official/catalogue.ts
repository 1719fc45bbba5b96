import { listOfficialMonitors, monitorKeys, type OfficialMonitorEntry } from '@/monitorModel';

// Each answer of the catalogue carries the number of its load, so the window
// starts over with a new load and not with a subscription written into it.
let loads = 0;

export interface Catalogue {
  load: number;
  entries: OfficialMonitorEntry[];
}

/**
 * The catalogue's one load, for the picker and for the page that lists it. A
 * failed catalogue counts as an empty one: neither screen reports it, the
 * page simply shows no catalogue and the picker leaves.
 */
export const officialCatalogueQuery = {
  queryKey: monitorKeys.officialCatalogue,
  queryFn: async (): Promise<Catalogue> => ({
    load: ++loads,
    entries: await listOfficialMonitors().catch(() => [] as OfficialMonitorEntry[]),
  }),
};
