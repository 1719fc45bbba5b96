import {
  getDevelopmentByAlert,
  getMonitor,
  isBaselineCatchingUp,
  listDevelopments,
  listMonitors,
  monitorKeys,
  type DevelopmentRecord,
  type DevelopmentSort,
} from '@/monitorModel';
import { keepPreviousData, pause, queryOptions, useQuery } from '@/query';

/** The hours the workspace's monitor list covers; the overview's initial run reads the same list. */
export const WORKSPACE_LIST_HOURS = 168;
export const LIST_REFRESH_MS = 60_000;
export const MONITOR_REFRESH_MS = 15_000;
export const DEVELOPMENTS_PAGE_SIZE = 30;
export const LOAD_PAUSE_MS = 150;
export const CATCH_UP_REFRESH_MS = 15_000;

/** The monitors beside the overview and the tab pages, failed ones included. */
export function workspaceListQueryOptions() {
  return queryOptions({
    queryKey: monitorKeys.list(WORKSPACE_LIST_HOURS),
    queryFn: () => listMonitors(WORKSPACE_LIST_HOURS),
  });
}

/** Renewed every minute; only the first answer's failure is shown, later ones keep the list as it was. */
export function useWorkspaceList() {
  return useQuery({ ...workspaceListQueryOptions(), refetchInterval: LIST_REFRESH_MS });
}

export function monitorDetailQueryOptions(id: string) {
  return queryOptions({ queryKey: monitorKeys.detail(id), queryFn: () => getMonitor(id) });
}

/**
 * The record belongs to the id it was loaded for; one for another id is never shown.
 * While the baseline catches up it is read again now and then; those reads fail silently.
 */
export function useMonitorDetail(id: string) {
  return useQuery({
    ...monitorDetailQueryOptions(id),
    enabled: !!id,
    refetchInterval: (current) =>
      isBaselineCatchingUp(current.state.data?.baselineStatus) ? MONITOR_REFRESH_MS : false,
  });
}

export interface DevelopmentsPage {
  items: DevelopmentRecord[];
  total: number;
  highlightedId: string | null;
}

async function loadDevelopments(
  id: string,
  page: number,
  sort: DevelopmentSort,
  alertId: string,
): Promise<DevelopmentsPage> {
  const answer = await listDevelopments(id, {
    page,
    pageSize: DEVELOPMENTS_PAGE_SIZE,
    recentHours: 2160,
    ...(sort === 'updated' ? { sort: 'updated' as const } : {}),
  });
  if (!alertId || page !== 1) return { ...answer, highlightedId: null };
  try {
    const development = await getDevelopmentByAlert(id, alertId);
    return { ...withHighlighted(answer, development), highlightedId: development.id };
  } catch {
    return { ...answer, highlightedId: null };
  }
}

/** Puts the alert's development first unless the page already holds it. */
export function withHighlighted(
  page: { items: DevelopmentRecord[]; total: number },
  highlighted: DevelopmentRecord,
): { items: DevelopmentRecord[]; total: number } {
  if (page.items.some((item) => item.id === highlighted.id)) return page;
  const items = [highlighted, ...page.items.filter((item) => item.id !== highlighted.id)];
  return { items, total: Math.max(page.total, items.length) };
}

/** One page of a monitor's developments, with the alert's development first on page 1. */
export function developmentsPageQueryOptions(id: string, page: number, sort: DevelopmentSort, alertId: string) {
  return queryOptions({
    queryKey: monitorKeys.developmentsPage(id, page, sort, alertId),
    queryFn: async ({ signal }) => {
      // Quick successive page or sort changes make one request.
      await pause(LOAD_PAUSE_MS, signal);
      return loadDevelopments(id, page, sort, alertId);
    },
  });
}

export function useDevelopmentsPage(
  id: string,
  page: number,
  sort: DevelopmentSort,
  alertId: string,
  { ready, catchingUp }: { ready: boolean; catchingUp: boolean },
) {
  return useQuery({
    ...developmentsPageQueryOptions(id, page, sort, alertId),
    enabled: ready,
    refetchInterval: ready && catchingUp ? CATCH_UP_REFRESH_MS : false,
    // The rows of the last page stay until the next one arrives; only before
    // the first answer do the placeholder rows show.
    placeholderData: keepPreviousData,
  });
}
