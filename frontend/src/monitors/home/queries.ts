import { monitorKeys } from '@/monitorModel';
import { queryOptions } from '@/query';
import { HOME_WINDOW_HOURS, homeRequests } from './prefetch';

// Each query asks afresh; the page's own queries take the requests the
// frame's gate started ahead for their first answers instead.

/** The day's monitors and feed, read together since the board needs both. */
export function homeBoardQueryOptions() {
  return queryOptions({ queryKey: monitorKeys.homeBoard(HOME_WINDOW_HOURS), queryFn: homeRequests.monitorsAndFeed });
}

export function homeSummaryQueryOptions() {
  return queryOptions({ queryKey: monitorKeys.homeSummary(HOME_WINDOW_HOURS), queryFn: homeRequests.summary });
}

export function homeTapeQueryOptions() {
  return queryOptions({ queryKey: monitorKeys.homeTape, queryFn: homeRequests.tape });
}
