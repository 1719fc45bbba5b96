import { useCallback, useEffect, useRef, useState } from 'react';
import { translate } from '@/i18n';
import { useConfirm } from '@/kit';
import {
  deleteMonitor,
  keepStable,
  listMonitors,
  unsubscribeOfficialMonitor,
  type MonitorRecord,
} from '@/monitors/model';
import { useOfficialCatalog, type OfficialCatalogState } from '@/monitors/official';
import { errorText } from '@/monitors/workspace';

const LIST_HOURS = 2160;

export interface WatchdeskState {
  /** Absent before the first answer and after a failed normal load. */
  monitors: MonitorRecord[] | undefined;
  loading: boolean;
  error: string | null;
  /** The row whose delete or unsubscribe is under way. */
  inFlightId: string | null;
  catalog: OfficialCatalogState;
  /** Deletes an own monitor or unsubscribes from an official one, after the user confirms. */
  remove: (monitor: MonitorRecord) => Promise<void>;
  setError: (error: string | null) => void;
  /** Reloads the list without the loading state, keeping the rows shown if it fails. */
  reloadSilently: () => void;
}

/** The Watchdesk's list of the user's monitors, the shared error line and the official catalogue. */
export function useWatchdesk(): WatchdeskState {
  const confirm = useConfirm();
  const [monitors, setMonitors] = useState<MonitorRecord[] | undefined>(undefined);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [inFlightId, setInFlightId] = useState<string | null>(null);
  const mounted = useRef(true);
  const inFlight = useRef<string | null>(null);
  // Only the newest load's answer is taken; `removedAt` keeps, per removed id,
  // the newest load started before the removal, whose answer may still hold it.
  const loadSeq = useRef(0);
  const removedAt = useRef(new Map<string, number>());

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const fetchList = useCallback((silent: boolean) => {
    const seq = ++loadSeq.current;
    listMonitors(LIST_HOURS).then(
      (answer) => {
        if (!mounted.current || seq !== loadSeq.current) return;
        const kept = answer.filter((monitor) => (removedAt.current.get(monitor.id) ?? 0) < seq);
        setMonitors((previous) => keepStable(previous, kept));
        if (!silent) setLoading(false);
      },
      (failure: unknown) => {
        if (!mounted.current || seq !== loadSeq.current) return;
        setError(errorText(failure));
        if (!silent) {
          setMonitors(undefined);
          setLoading(false);
        }
      },
    );
  }, []);

  const reloadSilently = useCallback(() => fetchList(true), [fetchList]);
  const catalog = useOfficialCatalog({ setError, reloadMonitors: reloadSilently });
  const { markUnsubscribed } = catalog;

  // The page starts in the loading state with no error, which is what a
  // normal load sets up, so entry only has to ask.
  useEffect(() => {
    fetchList(false);
  }, [fetchList]);

  const remove = useCallback(
    async (monitor: MonitorRecord) => {
      const official = monitor.isOfficial === true;
      const confirmed = await confirm(
        official
          ? {
              title: translate('monitors.official.unsubscribe'),
              description: translate('monitors.official.unsubscribeConfirm', { title: monitor.title }),
              confirmText: translate('monitors.official.unsubscribe'),
              danger: true,
            }
          : {
              title: translate('common.delete'),
              description: translate('monitors.deleteConfirm', { title: monitor.title }),
              confirmText: translate('common.delete'),
              danger: true,
            },
      );
      if (!confirmed || !mounted.current) return;
      const id = monitor.id;
      inFlight.current = id;
      setInFlightId(id);
      setError(null);
      try {
        await (official ? unsubscribeOfficialMonitor(id) : deleteMonitor(id));
        if (!mounted.current) return;
        removedAt.current.set(id, loadSeq.current);
        setMonitors((list) => list?.filter((row) => row.id !== id));
        if (official) markUnsubscribed(id);
      } catch (failure) {
        if (!mounted.current) return;
        setError(errorText(failure, official ? 'monitors.official.unsubscribeFailed' : 'monitors.deleteFailed'));
      } finally {
        // A newer request owns the mark once it has taken it over; its row
        // keeps its spinner until that request ends.
        if (inFlight.current === id) {
          inFlight.current = null;
          if (mounted.current) setInFlightId(null);
        }
      }
    },
    [confirm, markUnsubscribed],
  );

  return { monitors, loading, error, inFlightId, catalog, remove, setError, reloadSilently };
}
