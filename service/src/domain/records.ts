// Wire records built from rows: developments, gate decisions, alerts, feed items.
import type { AppContext } from '../context.ts';
import { parseJson } from '../db.ts';
import type { DevelopmentRow } from '../repositories/developments.ts';
import type { FeedItemRow } from '../repositories/feedItems.ts';
import type { DecisionRow } from '../repositories/gateDecisions.ts';
import { SOURCES } from './content.ts';

export type { DecisionRow, DevelopmentRow, FeedItemRow };

export function sourceInfo(
  sourceId: string | null | undefined,
): { displayName: string; avatarUrl: string | null } | null {
  const source = SOURCES.find((s) => s.id === sourceId);
  return source ? { displayName: source.displayName, avatarUrl: null } : null;
}

export function sourcePreviews(app: AppContext, row: DevelopmentRow) {
  const evidence = parseJson<string[]>(row.evidence_item_ids, []);
  const ids: string[] = row.primary_source_id ? [row.primary_source_id] : [];
  for (const sourceId of app.repos.feedItems.sourceIdsOf(evidence)) if (!ids.includes(sourceId)) ids.push(sourceId);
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

export function feedItemRecord(app: AppContext, row: FeedItemRow, monitorTitle: string) {
  const source = sourceInfo(row.source_id);
  let clusterItemCount = 1;
  let clusterSourceCount = 1;
  if (row.cluster_id) {
    const counts = app.repos.feedItems.clusterCounts(row.monitor_id, row.cluster_id);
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
