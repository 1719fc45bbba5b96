// Ingestion: an item arrives for a monitor, passes the gate, and when it wakes becomes an
// alert on a development and notifications for everyone who receives the monitor.
import type { AppContext } from '../context.ts';
import { parseJson } from '../db.ts';
import { newId } from '../security.ts';
import { SOURCES, generateText, pick, sourcesFor, type GeneratedText, type Lang, type Rng } from './content.ts';
import { runGate } from './gate.ts';
import { judgeOf, storyOf, topicScopeOf, type MonitorRow } from './monitors.ts';
import { readAtFor, recipients, writeNotification } from './notifications.ts';

export type Quality = 'strong' | 'weak' | 'noise';

export interface IngestOptions {
  rng: Rng;
  at: Date;
  quality: Quality;
  backfill?: boolean;
  /** False for history written during creation: it raises alerts but notifies nobody. */
  notify?: boolean;
  /** Notifications created before this moment are stored as already read (seed data). */
  readBefore?: Date;
}

export interface IngestResult {
  feedItemId: string;
  decisionId: string;
  finalAction: 'wake' | 'drop';
  developmentId?: string;
  notificationIds: string[];
}

/** Share of items that come from one of the monitor's bound sources, when it has any. */
const BOUND_SOURCE_SHARE = 0.75;
/** Share of strong items that re-report a recent event (same text, another source, same cluster). */
const REREPORT_SHARE = 0.35;
/** How far back a re-report looks for the event it repeats. */
const REREPORT_WINDOW_MS = 72 * 3600_000;
/** Share of strong items whose AI judge times out. */
const JUDGE_FAILURE_SHARE = 0.04;
/** Relevance of each quality: lowest value and width of the range it is drawn from. */
const RELEVANCE: Record<Quality, { from: number; width: number }> = {
  strong: { from: 0.7, width: 0.25 },
  weak: { from: 0.3, width: 0.38 },
  noise: { from: 0.35, width: 0.35 },
};
/** An item was published up to this long before it arrived. */
const MAX_PUBLISH_DELAY_MS = 40 * 60_000;
/** A development with this many updates has reached its outcome. */
const OUTCOME_AFTER_UPDATES = 3;
/** What a new development (rather than an update) adds to the urgency. */
const NEW_DEVELOPMENT_URGENCY = 0.05;
/** Urgency at or above which a notification is "high", else "info", else "low". */
const SEVERITY_HIGH = 0.85;
const SEVERITY_INFO = 0.6;

const STRONG_ROLES = ['authored_text', 'authored_text', 'authored_with_link', 'shared_link', 'quote'];
const ANY_ROLES = [
  'authored_text',
  'authored_text',
  'authored_with_link',
  'shared_link',
  'quote',
  'repost',
  'reply',
  'media_only',
];

function slug(text: string): string {
  return (
    text
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, '-')
      .replace(/^-|-$/g, '')
      .slice(0, 60) || 'item'
  );
}

export function ingestItem(app: AppContext, monitor: MonitorRow, options: IngestOptions): IngestResult {
  const { rng, at, quality } = options;
  const story = storyOf(monitor);
  const lang: Lang = story.lang;
  const bound = parseJson<string[]>(monitor.source_ids, []);
  const boundSources = SOURCES.filter((s) => bound.includes(s.id));
  const useBound = boundSources.length > 0 && rng.next() < BOUND_SOURCE_SHARE;
  const source = useBound ? pick(rng, boundSources) : pick(rng, sourcesFor(lang));
  const atIso = at.toISOString();
  const feedItems = app.repos.feedItems;
  const developments = app.repos.developments;

  // A strong item sometimes re-reports a recent event: same text, another source, same cluster.
  let text: GeneratedText;
  let clusterId: string;
  const recent =
    quality === 'strong' && rng.next() < REREPORT_SHARE
      ? feedItems.recentMatched(monitor.id, new Date(at.getTime() - REREPORT_WINDOW_MS).toISOString(), atIso)
      : [];
  if (recent.length > 0) {
    const base = pick(rng, recent);
    text = {
      templateIndex: -1,
      noise: false,
      en: { title: base.title_en, summary: base.summary_en },
      zh: { title: base.title_zh, summary: base.summary_zh },
    };
    clusterId = base.cluster_id ?? newId();
    if (!base.cluster_id) feedItems.setCluster(base.id, clusterId);
  } else {
    text = generateText(rng, story, quality === 'noise');
    clusterId = newId();
  }

  const relevance = RELEVANCE[quality].from + rng.next() * RELEVANCE[quality].width;
  const contentRole = quality === 'strong' ? pick(rng, STRONG_ROLES) : pick(rng, ANY_ROLES);
  const title = text[lang].title;
  const summary = text[lang].summary;
  const outcome = runGate({
    lang,
    bound: useBound,
    sourceKind: source.kind,
    relevance,
    contentRole,
    noise: quality === 'noise',
    backfill: options.backfill === true,
    text: `${title}\n${summary}\n${text.en.title}\n${text.en.summary}`,
    title,
    scope: topicScopeOf(monitor),
    judge: judgeOf(monitor),
    keywords: parseJson<string[]>(monitor.keywords, []),
    llmFails: quality === 'strong' && rng.next() < JUDGE_FAILURE_SHARE,
  });

  const feedItemId = newId();
  const publishedAt = new Date(at.getTime() - Math.floor(rng.next() * MAX_PUBLISH_DELAY_MS)).toISOString();
  feedItems.insert({
    id: feedItemId,
    monitor_id: monitor.id,
    source_id: source.id,
    title,
    summary,
    title_en: text.en.title,
    summary_en: text.en.summary,
    title_zh: text.zh.title,
    summary_zh: text.zh.summary,
    published_at: publishedAt,
    link: `https://${source.site}/${slug(text.en.title)}-${feedItemId.slice(0, 6)}`,
    relevance_score: Math.round(relevance * 1000) / 1000,
    cluster_id: clusterId,
    content_role: contentRole,
    matched: outcome.matched ? 1 : 0,
    created_at: atIso,
  });

  const decisionId = newId();
  const alertId = outcome.finalAction === 'wake' ? newId() : null;
  app.repos.gateDecisions.insert({
    id: decisionId,
    monitor_id: monitor.id,
    feed_item_id: feedItemId,
    alert_id: alertId,
    created_at: atIso,
    item_title: title,
    summary_reason: outcome.summaryReason,
    final_action: outcome.finalAction,
    source_id: source.id,
    stages: JSON.stringify(outcome.stages),
    llm: outcome.llm ? JSON.stringify(outcome.llm) : null,
  });

  const result: IngestResult = { feedItemId, decisionId, finalAction: outcome.finalAction, notificationIds: [] };
  if (outcome.finalAction !== 'wake' || !alertId) return result;

  // The development this alert belongs to: the one that already carries its cluster, else a new one.
  const existing = developments.findByCluster(monitor.id, clusterId);
  let developmentId: string;
  let event: 'created' | 'updated';
  if (existing) {
    developmentId = existing.id;
    event = 'updated';
    const updates = parseJson<Array<{ at: string; title: string; feedItemId?: string }>>(existing.updates, []);
    const evidence = parseJson<string[]>(existing.evidence_item_ids, []);
    const updateTitle =
      lang === 'zh' ? `${source.displayName} 跟进报道：${title}` : `${source.displayName} follows up: ${title}`;
    updates.push({ at: atIso, title: updateTitle, feedItemId });
    evidence.push(feedItemId);
    developments.addUpdate(developmentId, { updates, evidenceItemIds: evidence, at: atIso }, OUTCOME_AFTER_UPDATES);
  } else {
    developmentId = newId();
    event = 'created';
    developments.insert({
      id: developmentId,
      monitor_id: monitor.id,
      title,
      summary,
      timeline_at: atIso,
      occurred_at: publishedAt,
      last_meaningful_at: atIso,
      created_at: atIso,
      lifecycle_stage: 'new',
      updates: '[]',
      evidence_item_ids: JSON.stringify([feedItemId]),
      primary_evidence_item_id: feedItemId,
      primary_source_id: source.id,
    });
  }
  app.repos.alerts.insert({
    id: alertId,
    monitor_id: monitor.id,
    decision_id: decisionId,
    development_id: developmentId,
    created_at: atIso,
  });
  result.developmentId = developmentId;
  if (options.notify === false) return result;

  const developmentTitle = existing ? existing.title : title;
  const body = event === 'updated' ? (lang === 'zh' ? `更新：${title}` : `Update: ${title}`) : summary;
  const urgency = Math.round(Math.min(1, relevance + (event === 'created' ? NEW_DEVELOPMENT_URGENCY : 0)) * 100) / 100;
  const notification = {
    monitorId: monitor.id,
    monitorTitle: monitor.title,
    title: developmentTitle,
    body,
    alertId,
    developmentId,
    developmentEvent: event,
    notificationKind: 'development',
    sourceId: source.id,
    feedItemId,
    link: `https://${source.site}/${slug(text.en.title)}-${feedItemId.slice(0, 6)}`,
    urgencyScore: urgency,
    reasonCode:
      outcome.ruleReason === 'bootstrap_backfill'
        ? 'bootstrap_backfill'
        : outcome.llm?.failed
          ? (outcome.ruleReason ?? 'event_signal')
          : 'llm_wake',
    severity: urgency >= SEVERITY_HIGH ? 'high' : urgency >= SEVERITY_INFO ? 'info' : 'low',
  };
  for (const userId of recipients(app, monitor, event)) {
    const readAt = readAtFor(at, options.readBefore);
    result.notificationIds.push(writeNotification(app, userId, notification, atIso, readAt));
  }
  return result;
}
