import { useCallback, useEffect, useRef, useState } from 'react';
import { translate } from '@/i18n';
import { useConfirm } from '@/kit';
import { deleteMonitor, unsubscribeOfficialMonitor, type MonitorRecord } from '@/monitorModel';
import { useOfficialCatalog, type OfficialCatalogState } from '@/monitors/official';
import { errorText } from '@/monitors/workspace';
import { askAgain, useMutation, useQueryClient } from '@/query';
import { markRemoved, useWatchdeskList, watchdeskListQueryOptions } from './queries';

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
  const queryClient = useQueryClient();
  const list = useWatchdeskList();
  const [error, setError] = useState<string | null>(null);
  const mounted = useRef(true);

  // A list cached by an earlier visit is not shown: the page waits for its own
  // first answer, as a first visit does, and a first load that fails shows no
  // list. Once an answer is shown, a failed reload keeps it.
  const answered = list.isFetchedAfterMount;
  const [listed, setListed] = useState(false);
  if (!listed && answered && list.status === 'success') setListed(true);
  // Each failure, of the first load or of a reload, is told once in the page's error line.
  const [failuresSeen, setFailuresSeen] = useState(list.errorUpdateCount);
  if (list.errorUpdateCount !== failuresSeen) {
    setFailuresSeen(list.errorUpdateCount);
    if (list.error) setError(errorText(list.error));
  }

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // A reload asks afresh even while a load is under way: that load was asked
  // before the change that calls for the reload (a new subscription).
  const reloadSilently = useCallback(() => {
    void askAgain(queryClient, { queryKey: watchdeskListQueryOptions().queryKey, exact: true });
  }, [queryClient]);
  const catalog = useOfficialCatalog({ setError, reloadMonitors: reloadSilently });
  const { markUnsubscribed } = catalog;

  // The cache outlives the page: the removal is written even when the page was left meanwhile.
  // A newer request owns the row mark; a failure of any request still reports.
  const removal = useMutation({
    mutationFn: ({ id, official }: { id: string; official: boolean }) =>
      official ? unsubscribeOfficialMonitor(id) : deleteMonitor(id),
    onSuccess: (_answer, { id, official }) => {
      markRemoved(id);
      queryClient.setQueryData(watchdeskListQueryOptions().queryKey, (rows) => rows?.filter((row) => row.id !== id));
      if (official) markUnsubscribed(id);
    },
    onError: (failure, { official }) => {
      if (mounted.current) {
        setError(errorText(failure, official ? 'monitors.official.unsubscribeFailed' : 'monitors.deleteFailed'));
      }
    },
  });
  const { mutate: removeMonitor } = removal;
  const inFlightId = removal.isPending ? removal.variables.id : null;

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
      setError(null);
      removeMonitor({ id: monitor.id, official });
    },
    [confirm, removeMonitor],
  );

  return {
    monitors: listed ? list.data : undefined,
    loading: !listed && !(answered && list.status === 'error'),
    error,
    inFlightId,
    catalog,
    remove,
    setError,
    reloadSilently,
  };
}
