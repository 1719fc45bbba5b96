// Wire records built from rows: developments, gate decisions, alerts, feed items.
import type { AppContext } from '../context.ts';
import { parseJson } from '../db.ts';
import { SOURCES } from './content.ts';

export function sourceInfo(sourceId: string | null | undefined): { displayName: string; avatarUrl: string | null } | null {
  const source = SOURCES.find((s) => s.id === sourceId);
  return source ? { displayName: source.displayName, avatarUrl: null } : null;
}

export interface DevelopmentRow {
  id: string;
  monitor_id: string;
  title: string;
  summary: string | null;
  timeline_at: string | null;
  occurred_at: string | null;
  last_meaningful_at: string | null;
  created_at: string;
  lifecycle_stage: string | null;
  updates: string;
  evidence_item_ids: string;
  primary_evidence_item_id: string | null;
  primary_source_id: string | null;
}

export function sourcePreviews(app: AppContext, row: DevelopmentRow) {
  const evidence = parseJson<string[]>(row.evidence_item_ids, []);
  const ids: string[] = row.primary_source_id ? [row.primary_source_id] : [];
  if (evidence.length > 0) {
    const placeholders = evidence.map(() => '?').join(',');
    const rows = app.db
      .prepare(`SELECT source_id FROM feed_items WHERE id IN (${placeholders}) ORDER BY created_at`)
      .all(...evidence) as Array<{ source_id: string }>;
    for (const { source_id } of rows) if (!ids.includes(source_id)) ids.push(source_id);
  }
  return ids.flatMap((sourceId) => {
    const info = sourceInfo(sourceId);
    return info ? [{ sourceId, displayName: info.displayName, avatarUrl: info.avatarUrl }] : [];
  });
}

export function developmentRecord(app: AppContext, row: DevelopmentRow) {
  const primary = sourceInfo(row.primary_source_id);
  return {
    id: row.id,
    monitorId: row.monitor_id,
    title: row.title,
    summary: row.summary ?? '',
    timelineAt: row.timeline_at,
    occurredAt: row.occurred_at,
    lastMeaningfulAt: row.last_meaningful_at,
    createdAt: row.created_at,
    lifecycleStage: row.lifecycle_stage,
    updates: parseJson<unknown[]>(row.updates, []),
    evidenceItemIds: parseJson<string[]>(row.evidence_item_ids, []),
    primaryEvidenceItemId: row.primary_evidence_item_id,
    primarySourceDisplayName: primary?.displayName ?? '',
    primarySourceAvatarUrl: primary?.avatarUrl ?? null,
    sourcePreviews: sourcePreviews(app, row),
  };
}

export interface DecisionRow {
  id: string;
  monitor_id: string;
  feed_item_id: string | null;
  alert_id: string | null;
  created_at: string;
  item_title: string | null;
  summary_reason: string | null;
  final_action: string;
  source_id: string | null;
  stages: string;
  llm: string | null;
}

export function decisionRecord(row: DecisionRow) {
  const source = sourceInfo(row.source_id);
  const llm = parseJson<unknown>(row.llm, null);
  return {
    id: row.id,
    monitorId: row.monitor_id,
    feedItemId: row.feed_item_id,
    ...(row.alert_id ? { alertId: row.alert_id } : {}),
    createdAt: row.created_at,
    itemTitle: row.item_title ?? '',
    summaryReason: row.summary_reason ?? '',
    finalAction: row.final_action,
    sourceDisplayName: source?.displayName ?? '',
    sourceAvatarUrl: source?.avatarUrl ?? null,
    stages: parseJson<unknown[]>(row.stages, []),
    ...(llm ? { llm } : {}),
  };
}

export interface FeedItemRow {
  id: string;
  monitor_id: string;
  source_id: string;
  title: string;
  summary: string | null;
  title_en: string | null;
  summary_en: string | null;
  title_zh: string | null;
  summary_zh: string | null;
  published_at: string | null;
  link: string | null;
  relevance_score: number | null;
  cluster_id: string | null;
  content_role: string | null;
  matched: number;
  created_at: string;
}

export function feedItemRecord(app: AppContext, row: FeedItemRow, monitorTitle: string) {
  const source = sourceInfo(row.source_id);
  let clusterItemCount = 1;
  let clusterSourceCount = 1;
  if (row.cluster_id) {
    const counts = app.db
      .prepare('SELECT COUNT(*) AS items, COUNT(DISTINCT source_id) AS sources FROM feed_items WHERE monitor_id = ? AND cluster_id = ?')
      .get(row.monitor_id, row.cluster_id) as { items: number; sources: number };
    clusterItemCount = Math.max(1, counts.items);
    clusterSourceCount = Math.max(1, counts.sources);
  }
  return {
    id: row.id,
    title: row.title,
    summary: row.summary,
    publishedAt: row.published_at,
    link: row.link,
    sourceDisplayName: source?.displayName ?? null,
    sourceAvatarUrl: source?.avatarUrl ?? null,
    monitorId: row.monitor_id,
    monitorTitle,
    relevanceScore: row.relevance_score,
    clusterId: row.cluster_id,
    clusterItemCount,
    clusterSourceCount,
    social: row.content_role ? { contentRole: row.content_role } : null,
  };
}
