import type { Language } from '@/i18n';
import { pause, queryOptions } from '@/query';
import {
  EVIDENCE_PAGE_SIZE,
  getFeedItem,
  getFeedItemTranslation,
  listClusterItems,
  listMonitorFeedItems,
  type FeedItemTranslation,
} from './model';

/** The feed area's query keys, in one place so a refresh can name what it renews. */
export const feedKeys = {
  all: ['feed'] as const,
  item: (feedItemId: string, monitorId: string | null | undefined) =>
    ['feed', 'item', feedItemId, monitorId ?? ''] as const,
  cluster: (monitorId: string, clusterId: string) => ['feed', 'cluster', monitorId, clusterId] as const,
  monitorItems: (monitorId: string, page: number, recentHours: string) =>
    ['feed', 'monitor-items', monitorId, page, recentHours] as const,
  translation: (feedItemId: string, language: string) => ['feed', 'translation', feedItemId, language] as const,
};

export const EVIDENCE_LOAD_PAUSE_MS = 150;

/** One item as a monitor sees it; `null` when the service has none. */
export function feedItemQueryOptions(feedItemId: string, monitorId: string | null | undefined) {
  return queryOptions({
    queryKey: feedKeys.item(feedItemId, monitorId),
    queryFn: async () => (await getFeedItem(feedItemId, monitorId)) ?? null,
  });
}

/** The items of one story cluster of a monitor. */
export function clusterItemsQueryOptions(monitorId: string, clusterId: string) {
  return queryOptions({
    queryKey: feedKeys.cluster(monitorId, clusterId),
    queryFn: () => listClusterItems(monitorId, clusterId),
  });
}

/** One page of a monitor's evidence; quick successive page changes make one request. */
export function monitorItemsQueryOptions(monitorId: string, page: number, recentHours: string) {
  return queryOptions({
    queryKey: feedKeys.monitorItems(monitorId, page, recentHours),
    queryFn: async ({ signal }) => {
      await pause(EVIDENCE_LOAD_PAUSE_MS, signal);
      return listMonitorFeedItems(monitorId, page, EVIDENCE_PAGE_SIZE, recentHours);
    },
  });
}

async function askTranslation(feedItemId: string, language: Language): Promise<FeedItemTranslation> {
  const answer = await getFeedItemTranslation(feedItemId, language);
  return {
    title: typeof answer?.title === 'string' ? answer.title : '',
    summary: typeof answer?.summary === 'string' ? answer.summary : '',
  };
}

/** An item's title and summary in one language, empty where the service has none. */
export function translationQueryOptions(feedItemId: string, language: Language) {
  return queryOptions({
    queryKey: feedKeys.translation(feedItemId, language),
    queryFn: () => askTranslation(feedItemId, language),
  });
}
