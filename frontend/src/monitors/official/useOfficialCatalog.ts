import { serviceMessage } from '@/api';
import { useCallback, useEffect, useRef, useState } from 'react';
import { translate } from '@/i18n';
import type { OfficialMonitorEntry } from '@/monitorModel';
import { useQueryClient } from '@/query';
import {
  officialCatalogueQueryOptions,
  officialSubscriptionPending,
  updateCatalogueEntries,
  useOfficialCatalogue,
  useSubscribeOfficialMutation,
} from './catalogue';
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
  const catalogue = useOfficialCatalogue();
  const entries = catalogue.data?.entries ?? NO_ENTRIES;
  const load = catalogue.data?.load ?? 0;
  const [shownWindow, setShownWindow] = useState({ load: 0, offset: 0 });
  const offset = shownWindow.load === load ? shownWindow.offset : 0;
  const subscription = useSubscribeOfficialMutation();
  const options = useRef({ setError, reloadMonitors });

  useEffect(() => {
    options.current = { setError, reloadMonitors };
  });

  const { mutate } = subscription;
  // The cache's own count, not `isPending`: a second click before the next
  // render already finds the first subscription under way.
  const subscribeToOfficial = useCallback(
    async (id: string) => {
      if (officialSubscriptionPending(queryClient)) return;
      options.current.setError(null);
      // The callbacks reach only a screen still shown.
      mutate(id, {
        onSuccess: () => options.current.reloadMonitors(),
        onError: (error) =>
          options.current.setError(serviceMessage(error) || translate('monitors.official.subscribeFailed')),
      });
    },
    [queryClient, mutate],
  );

  const markUnsubscribed = useCallback(
    (id: string) =>
      updateCatalogueEntries(queryClient, (entry) =>
        entry.id === id ? { ...entry, subscribed: false, subscribedAt: null, subscriptionMuted: null } : entry,
      ),
    [queryClient],
  );

  return {
    entries,
    shown: officialWindow(entries, offset),
    loading: catalogue.isPending,
    inFlightId: subscription.isPending ? subscription.variables : null,
    canShuffle: canShuffle(entries.length),
    shuffle: () => setShownWindow({ load, offset: offset + OFFICIAL_WINDOW_SIZE }),
    subscribeToOfficial,
    markUnsubscribed,
    reload: () =>
      void queryClient.invalidateQueries({ queryKey: officialCatalogueQueryOptions().queryKey, exact: true }),
  };
}
