import { monitorKeys } from '@/monitorModel';
import { queryOptions } from '@/query';
import { HOME_WINDOW_HOURS, homeRequests } from './prefetch';

// Each query asks afresh by default; the page hands in the requests the
// frame's gate started ahead for its first answers.

/** The day's monitors and feed, read together since the board needs both. */
export function homeBoardQueryOptions(ask = homeRequests.monitorsAndFeed) {
  return queryOptions({ queryKey: monitorKeys.homeBoard(HOME_WINDOW_HOURS), queryFn: () => ask() });
}

export function homeSummaryQueryOptions(ask = homeRequests.summary) {
  return queryOptions({ queryKey: monitorKeys.homeSummary(HOME_WINDOW_HOURS), queryFn: () => ask() });
}

export function homeTapeQueryOptions(ask = homeRequests.tape) {
  return queryOptions({ queryKey: monitorKeys.homeTape, queryFn: () => ask() });
}
