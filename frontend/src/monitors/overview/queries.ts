import {
  getCreateStatus,
  getMonitorIntelligence,
  isBriefIncomplete,
  keepStable,
  listDevelopments,
  listGateDecisions,
  monitorKeys,
  type DevelopmentSort,
  type MonitorIntelligence,
} from '@/monitorModel';
import { timedAnswer, TIMING } from '@/layout';
import { keepPreviousData, queryOptions, skipToken, useQuery } from '@/query';

export const INTELLIGENCE_QUERY = '?recentHours=168&briefProfile=weekly_rolling';
export const BRIEF_REFRESH_FAST_MS = 15_000;
export const BRIEF_REFRESH_SLOW_MS = 60_000;
const OVERVIEW_DEVELOPMENTS = 50;

/** The brief renews quickly while it is incomplete or the baseline catches up. */
export function refreshInterval(intelligence: MonitorIntelligence | null | undefined, catchingUp: boolean): number {
  return isBriefIncomplete(intelligence) || catchingUp ? BRIEF_REFRESH_FAST_MS : BRIEF_REFRESH_SLOW_MS;
}

/** An intelligence answer that names another monitor: it is never this monitor's brief. */
export class ForeignIntelligence extends Error {
  constructor(
    readonly id: string,
    readonly answer: MonitorIntelligence | undefined,
  ) {
    super(`intelligence for monitor ${id} answered for ${String(answer?.monitorId)}`);
    this.name = 'ForeignIntelligence';
  }
}

/**
 * The overview's brief: the initial run's answers and the periodic renewals
 * after it are one query. It starts empty (`null`, which also says a failed
 * detail load) and is never stale on its own; a monitor opened again shows its
 * last answer while its own run asks afresh. It is cached for the client's
 * usual time: one dropped at once is created while the screen renders and
 * collected before the render commits, and a screen that renders in slices
 * (a busy machine) then asks for it again and again and never shows.
 */
export function overviewIntelligenceQueryOptions(id: string) {
  return queryOptions<MonitorIntelligence | null>({
    queryKey: monitorKeys.intelligenceRefresh(id),
    queryFn: async () => {
      const answer = await timedAnswer(TIMING.briefAnswer, () => getMonitorIntelligence(id, INTELLIGENCE_QUERY));
      if (answer?.monitorId !== id) throw new ForeignIntelligence(id, answer);
      return answer;
    },
    initialData: null,
    staleTime: Infinity,
    // An answer equal to the one shown keeps it, so nothing re-renders and scroll positions survive.
    structuralSharing: (previous, next) =>
      keepStable(previous as MonitorIntelligence | null | undefined, next as MonitorIntelligence | null),
  });
}

/** A monitor's creation status as the overview's initial run asks it; only the run reads it. */
export function runCreateStatusQueryOptions(id: string) {
  return queryOptions({
    queryKey: [...monitorKeys.monitor(id), 'overview', 'createStatus'] as const,
    queryFn: () => getCreateStatus(id),
    gcTime: 0,
  });
}

/**
 * The brief the overview last showed: written by the overview, never fetched
 * here, kept so that a start without the service opens on it.
 */
export function shownBriefQueryOptions(id: string) {
  return queryOptions<MonitorIntelligence>({ queryKey: monitorKeys.shownBrief(id), queryFn: skipToken });
}

export function useShownBrief(id: string): MonitorIntelligence | undefined {
  return useQuery(shownBriefQueryOptions(id)).data;
}

export function overviewDevelopmentsQueryOptions(id: string, sort: DevelopmentSort) {
  return queryOptions({
    queryKey: monitorKeys.overviewDevelopments(id, sort),
    queryFn: () =>
      timedAnswer(TIMING.developmentsAnswer, () =>
        listDevelopments(id, {
          recentHours: 2160,
          pageSize: OVERVIEW_DEVELOPMENTS,
          ...(sort === 'updated' ? { sort: 'updated' as const } : {}),
        }),
      ),
  });
}

/**
 * The developments follow the first intelligence; while the baseline catches
 * up they renew with the brief, and a failed renewal keeps what is shown.
 */
export function useOverviewDevelopments(id: string, sort: DevelopmentSort, enabled: boolean, renewMs: number | false) {
  return useQuery({
    ...overviewDevelopmentsQueryOptions(id, sort),
    enabled,
    refetchInterval: renewMs,
    placeholderData: keepPreviousData,
  });
}

/** How many gate decisions the last day holds. */
export function decisionsCountQueryOptions(id: string) {
  return queryOptions({
    queryKey: monitorKeys.decisionsCount(id),
    queryFn: async () => (await listGateDecisions(id, { recentHours: 24, page: 1, pageSize: 1 })).total,
  });
}

export function useDecisionsCount(id: string, enabled: boolean): number | undefined {
  return useQuery({ ...decisionsCountQueryOptions(id), enabled }).data;
}
