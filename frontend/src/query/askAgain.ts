import type { InvalidateQueryFilters, QueryClient } from '@tanstack/react-query';

/**
 * Renews what a change (a live event, a new subscription) made out of date. A
 * load under way was asked before that change and may not hold it; the library
 * would cancel it only when an answer is already shown, and otherwise join a
 * first load. So every load under way is cancelled first (its answer dropped)
 * and the queries are asked again: only an answer asked after the change is taken.
 */
export async function askAgain(queryClient: QueryClient, filters: InvalidateQueryFilters): Promise<void> {
  await queryClient.cancelQueries(filters);
  await queryClient.invalidateQueries(filters);
}
