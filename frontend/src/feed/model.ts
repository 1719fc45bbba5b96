import { serviceClient } from '@/api';
import { currentLanguage, resolveTimeZone, type Language, type TranslationKey, type TranslationParams } from '@/i18n';
import { useSession } from '@/session';

export interface FeedItemRecord {
  id: string;
  title: string;
  summary?: string | null;
  publishedAt?: string | null;
  link?: string | null;
  sourceDisplayName?: string | null;
  sourceAvatarUrl?: string | null;
  monitorId?: string | null;
  monitorTitle?: string | null;
  relevanceScore?: number | null;
  clusterId?: string | null;
  clusterItemCount?: number | null;
  clusterSourceCount?: number | null;
  social?: { contentRole?: string | null } | null;
}

export interface FeedItemTranslation {
  title: string;
  summary: string;
}

export const EVIDENCE_PAGE_SIZE = 30;

const enc = encodeURIComponent;

export function getFeedItem(id: string, monitorId?: string | null): Promise<FeedItemRecord> {
  const query = monitorId ? `?monitorId=${enc(monitorId)}` : '';
  return serviceClient.get<FeedItemRecord>(`/feed-items/${enc(id)}${query}`);
}

export function getFeedItemTranslation(
  id: string,
  language: Language = currentLanguage(),
): Promise<FeedItemTranslation> {
  return serviceClient.get<FeedItemTranslation>(`/feed-items/${enc(id)}/translation?locale=${enc(language)}`);
}

function itemsOf(body: unknown): FeedItemRecord[] {
  const items = (body && typeof body === 'object' ? (body as { items?: unknown }).items : undefined) ?? [];
  return Array.isArray(items) ? (items as FeedItemRecord[]) : [];
}

export async function listClusterItems(monitorId: string, clusterId: string): Promise<FeedItemRecord[]> {
  return itemsOf(await serviceClient.get<unknown>(`/monitors/${enc(monitorId)}/clusters/${enc(clusterId)}/items`));
}

export async function listMonitorFeedItems(
  monitorId: string,
  page: number,
  pageSize: number,
  recentHours: string | number,
): Promise<{ items: FeedItemRecord[]; total: number }> {
  const query = `?page=${page}&pageSize=${pageSize}&recentHours=${enc(String(recentHours))}`;
  const body = await serviceClient.get<unknown>(`/monitors/${enc(monitorId)}/feed-items${query}`);
  const items = itemsOf(body);
  const total = Number((body as { total?: unknown } | null)?.total);
  return { items, total: Number.isFinite(total) && total >= 0 ? Math.floor(total) : items.length };
}

const CONTENT_ROLES: Record<string, TranslationKey> = {
  authored_text: 'feed.contentRole.authoredText',
  authored_with_link: 'feed.contentRole.authoredWithLink',
  shared_link: 'feed.contentRole.sharedLink',
  quote: 'feed.contentRole.quote',
  repost: 'feed.contentRole.repost',
  reply: 'feed.contentRole.reply',
  media_only: 'feed.contentRole.mediaOnly',
};

export function contentRoleKey(role: string | null | undefined): TranslationKey | null {
  return (role && Object.hasOwn(CONTENT_ROLES, role) ? CONTENT_ROLES[role] : undefined) ?? null;
}

/** The line under an item that belongs to a larger event cluster, or null for a lone item. */
export function clusterHint(
  item: Pick<FeedItemRecord, 'clusterId' | 'clusterItemCount' | 'clusterSourceCount'>,
): { key: TranslationKey; params: TranslationParams } | null {
  if (!item.clusterId) return null;
  const items = item.clusterItemCount ?? 1;
  if (!(items > 1)) return null;
  const sources = item.clusterSourceCount ?? 1;
  if (sources > 1) return { key: 'monitors.clusterMoreSources', params: { count: sources - 1 } };
  return { key: 'monitors.clusterMoreItems', params: { count: items - 1 } };
}

/** Relevance as a whole number 0..100, or null when the item carries none. */
export function relevancePercent(score: number | null | undefined): number | null {
  if (typeof score !== 'number' || !Number.isFinite(score)) return null;
  return Math.min(100, Math.max(0, Math.round(score * 100)));
}

export const LONG_SUMMARY_CHARS = 280;
export const CLAMPED_LINES = 3;

export function isLongSummary(summary: string): boolean {
  const text = summary.trim();
  return text.length > LONG_SUMMARY_CHARS || text.split('\n').length > CLAMPED_LINES;
}

/** The session user's zone; every item time is shown in it. */
export function useUserTimeZone(): string {
  return resolveTimeZone(useSession((state) => state.user?.timeZone));
}
