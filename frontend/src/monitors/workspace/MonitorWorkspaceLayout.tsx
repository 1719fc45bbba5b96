import { useCallback, useMemo, type Dispatch, type SetStateAction } from 'react';
import { Outlet, useLocation, useNavigate, useSearchParams } from 'react-router-dom';
import { serviceMessage } from '@/api';
import { translate } from '@/i18n';
import { listMonitors, monitorKeys, monitorOverviewPath, type MonitorRecord } from '@/monitorModel';
import { useQuery, useQueryClient } from '@/query';
import { WorkspaceContext, type WorkspaceContextValue } from './context';
import { useViewerTz, useWideLayout } from './hooks';
import { MonitorSwitcher } from './MonitorSwitcher';
import { routeMonitorId, shownMonitors } from './selection';
import { TopicList } from './TopicList';

export const LIST_REFRESH_MS = 60_000;
const LIST_HOURS = 168;
const NO_ROWS: MonitorRecord[] = [];

export function errorText(error: unknown, fallback: Parameters<typeof translate>[0] = 'common.loadFailed'): string {
  return serviceMessage(error) || translate(fallback);
}

/** Keeps the user's monitors beside the overview and the tab pages of one monitor. */
export function MonitorWorkspaceLayout() {
  const queryClient = useQueryClient();
  // Renewed every minute; only the first answer's failure is shown, later ones keep the list as it was.
  const query = useQuery({
    queryKey: monitorKeys.list(LIST_HOURS),
    queryFn: () => listMonitors(LIST_HOURS),
    refetchInterval: LIST_REFRESH_MS,
  });
  const rows = query.data ?? (query.isError ? NO_ROWS : undefined);
  const listLoading = query.isPending;
  const listError = query.isError && query.data === undefined ? errorText(query.error) : '';
  // Screens inside the workspace write what they learn (a creation step) into the same list.
  const setRows = useCallback<Dispatch<SetStateAction<MonitorRecord[] | undefined>>>(
    (next) =>
      queryClient.setQueryData<MonitorRecord[]>(monitorKeys.list(LIST_HOURS), (previous) =>
        typeof next === 'function' ? next(previous) : next,
      ),
    [queryClient],
  );
  const location = useLocation();
  const navigate = useNavigate();
  const [searchParams, setSearchParams] = useSearchParams();
  const wide = useWideLayout();
  const viewerTz = useViewerTz();

  const routeId = routeMonitorId(location.pathname);
  const currentId = routeId ?? searchParams.get('monitor');
  const shown = useMemo(() => shownMonitors(rows), [rows]);

  const onSelect = useCallback(
    (id: string) => {
      if (routeId !== null) {
        navigate(monitorOverviewPath(id));
        return;
      }
      setSearchParams(
        (previous) => {
          const next = new URLSearchParams(previous);
          next.set('monitor', id);
          return next;
        },
        { replace: true },
      );
    },
    [routeId, navigate, setSearchParams],
  );

  const context = useMemo<WorkspaceContextValue>(
    () => ({ rows, setRows, listLoading, listError }),
    [rows, setRows, listLoading, listError],
  );

  return (
    <WorkspaceContext.Provider value={context}>
      <div className="flex min-h-full w-full md:h-full md:min-h-0" data-area="monitors">
        {wide ? (
          <TopicList
            monitors={shown}
            currentId={currentId}
            onSelect={onSelect}
            loading={listLoading}
            viewerTz={viewerTz}
          />
        ) : null}
        <div className="flex min-w-0 flex-1 flex-col md:min-h-0">
          {!wide && shown.length > 0 ? (
            <div className="px-4 pt-3">
              <MonitorSwitcher monitors={shown} currentId={currentId} onSelect={onSelect} viewerTz={viewerTz} />
            </div>
          ) : null}
          {/* Wide windows keep the list in place and scroll the content beside it. */}
          <div className="flex flex-1 flex-col md:min-h-0 md:overflow-y-auto">
            <Outlet />
          </div>
        </div>
      </div>
    </WorkspaceContext.Provider>
  );
}
