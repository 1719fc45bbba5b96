// Feed items: the reader any screen opens, the evidence views and the Evidence tab.
export {
  EVIDENCE_PAGE_SIZE,
  clusterHint,
  contentRoleKey,
  getFeedItem,
  getFeedItemTranslation,
  isLongSummary,
  listClusterItems,
  listMonitorFeedItems,
  relevancePercent,
  type FeedItemRecord,
  type FeedItemTranslation,
} from './model';
export { readerStore, openReader, closeReader, type ReaderState } from './readerStore';
export { useFeedItemTranslation, type FeedItemTranslationView } from './useFeedItemTranslation';
export { ContentRoleBadge, FeedItemLink, type FeedItemLinkProps } from './pieces';
export { FeedItemReader } from './FeedItemReader';
export { EvidenceRow, type EvidenceRowProps } from './EvidenceRow';
export { ClusterItemsDrawer, type ClusterItemsDrawerProps } from './ClusterItemsDrawer';
export { EvidenceTab, feedbackForItem, type EvidencePager, type EvidenceTabProps } from './EvidenceTab';
export { EvidenceTimelineRow, type EvidenceTimelineRowProps } from './EvidenceTimelineRow';
export {
  clusterItemsQueryOptions,
  feedItemQueryOptions,
  feedKeys,
  monitorItemsQueryOptions,
  translationQueryOptions,
} from './queries';
