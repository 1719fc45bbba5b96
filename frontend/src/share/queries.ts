import { getMonitorIntelligence, monitorKeys } from '@/monitorModel';
import { queryOptions } from '@/query';

export const SHARE_INTELLIGENCE_QUERY = '?recentHours=2160&briefProfile=weekly_rolling';

/** The brief behind the weekly-brief card: the 90-day window the card shares. */
export function shareIntelligenceQueryOptions(id: string) {
  return queryOptions({
    queryKey: monitorKeys.shareIntelligence(id),
    queryFn: () => getMonitorIntelligence(id, SHARE_INTELLIGENCE_QUERY),
  });
}
