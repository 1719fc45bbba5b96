import { listOfficialMonitors, monitorKeys, subscribeOfficialMonitor, type OfficialMonitorEntry } from '@/monitorModel';
import { queryOptions, useMutation, useQuery, useQueryClient, type QueryClient } from '@/query';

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
export function officialCatalogueQueryOptions() {
  return queryOptions({
    queryKey: monitorKeys.officialCatalogue,
    queryFn: async (): Promise<Catalogue> => ({
      load: ++loads,
      entries: await listOfficialMonitors().catch(() => [] as OfficialMonitorEntry[]),
    }),
  });
}

export function useOfficialCatalogue() {
  return useQuery(officialCatalogueQueryOptions());
}

/** Writes a change of some entries into the cached catalogue, keeping its load and so the shown window. */
export function updateCatalogueEntries(
  queryClient: QueryClient,
  change: (entry: OfficialMonitorEntry) => OfficialMonitorEntry,
): void {
  queryClient.setQueryData(
    officialCatalogueQueryOptions().queryKey,
    (cached) => cached && { ...cached, entries: cached.entries.map(change) },
  );
}

const subscribeKey = [...monitorKeys.officialCatalogue, 'subscribe'] as const;

/** Whether a subscription from the catalogue is under way; it is known from the click on, before any render. */
export function officialSubscriptionPending(queryClient: QueryClient): boolean {
  return queryClient.isMutating({ mutationKey: subscribeKey }) > 0;
}

/** A subscription from the catalogue: the entry shows as subscribed once the service has it. */
export function useSubscribeOfficialMutation() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: subscribeKey,
    mutationFn: (id: string) => subscribeOfficialMonitor(id),
    onSuccess: (answer, id) =>
      updateCatalogueEntries(queryClient, (entry) =>
        entry.id === id
          ? { ...entry, subscribed: true, subscribedAt: answer.subscribedAt, subscriptionMuted: answer.muted }
          : entry,
      ),
  });
}
