import { useCallback, useEffect, useRef, useState } from 'react';
import { translate } from '@/i18n';
import { listOfficialMonitors, subscribeOfficialMonitor, type OfficialMonitorEntry } from '@/monitors/model';
import { canShuffle, OFFICIAL_WINDOW_SIZE, officialWindow } from './selection';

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
  const [entries, setEntries] = useState<OfficialMonitorEntry[]>([]);
  const [loading, setLoading] = useState(true);
  const [offset, setOffset] = useState(0);
  const [inFlightId, setInFlightId] = useState<string | null>(null);
  const [generation, setGeneration] = useState(0);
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

  useEffect(() => {
    let current = true;
    listOfficialMonitors()
      .then(
        (list) => list,
        () => [] as OfficialMonitorEntry[],
      )
      .then((list) => {
        // A failed catalogue is simply not shown; the page reports nothing for it.
        if (!current) return;
        setEntries(list);
        setOffset(0);
        setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [generation]);

  const subscribeToOfficial = useCallback(async (id: string) => {
    if (inFlight.current !== null) return;
    inFlight.current = id;
    setInFlightId(id);
    options.current.setError(null);
    try {
      const answer = await subscribeOfficialMonitor(id);
      if (!mounted.current) return;
      setEntries((list) =>
        list.map((entry) =>
          entry.id === id
            ? { ...entry, subscribed: true, subscribedAt: answer.subscribedAt, subscriptionMuted: answer.muted }
            : entry,
        ),
      );
      options.current.reloadMonitors();
    } catch (error) {
      if (!mounted.current) return;
      const message = error instanceof Error && error.message.trim() ? error.message : '';
      options.current.setError(message || translate('monitors.official.subscribeFailed'));
    } finally {
      inFlight.current = null;
      if (mounted.current) setInFlightId(null);
    }
  }, []);

  const markUnsubscribed = useCallback((id: string) => {
    setEntries((list) =>
      list.map((entry) =>
        entry.id === id ? { ...entry, subscribed: false, subscribedAt: null, subscriptionMuted: null } : entry,
      ),
    );
  }, []);

  return {
    entries,
    shown: officialWindow(entries, offset),
    loading,
    inFlightId,
    canShuffle: canShuffle(entries.length),
    shuffle: () => setOffset((value) => value + OFFICIAL_WINDOW_SIZE),
    subscribeToOfficial,
    markUnsubscribed,
    reload: () => setGeneration((value) => value + 1),
  };
}
