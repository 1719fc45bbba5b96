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
