import { serviceMessage } from '@/api';
import { useCallback, useEffect, useRef, useState } from 'react';
import { translate } from '@/i18n';
import { monitorKeys, subscribeOfficialMonitor, type OfficialMonitorEntry } from '@/monitorModel';
import { useQuery, useQueryClient } from '@/query';
import { officialCatalogueQuery, type Catalogue } from './catalogue';
import { canShuffle, OFFICIAL_WINDOW_SIZE, officialWindow } from './selection';

const NO_ENTRIES: OfficialMonitorEntry[] = [];

export interface OfficialCatalogOptions {
  /** The page's error line: cleared when a subscription starts, set when it fails. */
  setError: (message: string | null) => void;
  /** Reloads the page's own monitor list without a spinner, so the new subscription shows in it. */
  reloadMonitors: () => void;
}

export interface OfficialCatalogState {
  entries: OfficialMonitorEntry[];
  shown: OfficialMonitorEntry[];
  loading: boolean;
  inFlightId: string | null;
  canShuffle: boolean;
  shuffle: () => void;
  subscribeToOfficial: (id: string) => Promise<void>;
  /** After an unsubscription elsewhere on the page, the entry is offered again. */
  markUnsubscribed: (id: string) => void;
  reload: () => void;
}

/** The catalogue's state for the page that shows it, with its subscribe handler. */
export function useOfficialCatalog({ setError, reloadMonitors }: OfficialCatalogOptions): OfficialCatalogState {
  const queryClient = useQueryClient();
  const catalogue = useQuery(officialCatalogueQuery);
  const entries = catalogue.data?.entries ?? NO_ENTRIES;
  const load = catalogue.data?.load ?? 0;
  const [shownWindow, setShownWindow] = useState({ load: 0, offset: 0 });
  const offset = shownWindow.load === load ? shownWindow.offset : 0;
  const [inFlightId, setInFlightId] = useState<string | null>(null);
  const inFlight = useRef<string | null>(null);
  const mounted = useRef(true);
  const options = useRef({ setError, reloadMonitors });

  useEffect(() => {
    options.current = { setError, reloadMonitors };
  });

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const updateEntries = useCallback(
    (change: (entry: OfficialMonitorEntry) => OfficialMonitorEntry) =>
      queryClient.setQueryData<Catalogue>(
        monitorKeys.officialCatalogue,
        (cached) => cached && { ...cached, entries: cached.entries.map(change) },
      ),
    [queryClient],
  );

  const subscribeToOfficial = useCallback(
    async (id: string) => {
      if (inFlight.current !== null) return;
      inFlight.current = id;
      setInFlightId(id);
      options.current.setError(null);
      try {
        const answer = await subscribeOfficialMonitor(id);
        if (!mounted.current) return;
        updateEntries((entry) =>
          entry.id === id
            ? { ...entry, subscribed: true, subscribedAt: answer.subscribedAt, subscriptionMuted: answer.muted }
            : entry,
        );
        options.current.reloadMonitors();
      } catch (error) {
        if (!mounted.current) return;
        options.current.setError(serviceMessage(error) || translate('monitors.official.subscribeFailed'));
      } finally {
        inFlight.current = null;
        if (mounted.current) setInFlightId(null);
      }
    },
    [updateEntries],
  );

  const markUnsubscribed = useCallback(
    (id: string) =>
      updateEntries((entry) =>
        entry.id === id ? { ...entry, subscribed: false, subscribedAt: null, subscriptionMuted: null } : entry,
      ),
    [updateEntries],
  );

  return {
    entries,
    shown: officialWindow(entries, offset),
    loading: catalogue.isPending,
    inFlightId,
    canShuffle: canShuffle(entries.length),
    shuffle: () => setShownWindow({ load, offset: offset + OFFICIAL_WINDOW_SIZE }),
    subscribeToOfficial,
    markUnsubscribed,
    reload: () => void queryClient.invalidateQueries({ queryKey: monitorKeys.officialCatalogue, exact: true }),
  };
}
