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
const ANY_ROLES = ['authored_text', 'authored_text', 'authored_with_link', 'shared_link', 'quote', 'repost', 'reply', 'media_only'];

function slug(text: string): string {
  return (
    text
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, '-')
      .replace(/^-|-$/g, '')
      .slice(0, 60) || 'item'
  );
}

interface RecentItem {
  id: string;
  title_en: string;
  summary_en: string;
  title_zh: string;
  summary_zh: string;
  cluster_id: string | null;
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

  // A strong item sometimes re-reports a recent event: same text, another source, same cluster.
  let text: GeneratedText;
  let clusterId: string;
  const recent =
    quality === 'strong' && rng.next() < REREPORT_SHARE
      ? (app.db
          .prepare(
            `SELECT id, title_en, summary_en, title_zh, summary_zh, cluster_id FROM feed_items
             WHERE monitor_id = ? AND matched = 1 AND created_at > ? AND created_at <= ? ORDER BY created_at DESC LIMIT 5`,
          )
          .all(monitor.id, new Date(at.getTime() - REREPORT_WINDOW_MS).toISOString(), atIso) as RecentItem[])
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
    if (!base.cluster_id) app.db.prepare('UPDATE feed_items SET cluster_id = ? WHERE id = ?').run(clusterId, base.id);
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
  app.db
    .prepare(
      `INSERT INTO feed_items (id, monitor_id, source_id, title, summary, title_en, summary_en, title_zh, summary_zh,
        published_at, link, relevance_score, cluster_id, content_role, matched, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    )
    .run(
      feedItemId,
      monitor.id,
      source.id,
      title,
      summary,
      text.en.title,
      text.en.summary,
      text.zh.title,
      text.zh.summary,
      publishedAt,
      `https://${source.site}/${slug(text.en.title)}-${feedItemId.slice(0, 6)}`,
      Math.round(relevance * 1000) / 1000,
      clusterId,
      contentRole,
      outcome.matched ? 1 : 0,
      atIso,
    );

  const decisionId = newId();
  const alertId = outcome.finalAction === 'wake' ? newId() : null;
  app.db
    .prepare(
      `INSERT INTO gate_decisions (id, monitor_id, feed_item_id, alert_id, created_at, item_title, summary_reason, final_action, source_id, stages, llm)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    )
    .run(
      decisionId,
      monitor.id,
      feedItemId,
      alertId,
      atIso,
      title,
      outcome.summaryReason,
      outcome.finalAction,
      source.id,
      JSON.stringify(outcome.stages),
      outcome.llm ? JSON.stringify(outcome.llm) : null,
    );

  const result: IngestResult = { feedItemId, decisionId, finalAction: outcome.finalAction, notificationIds: [] };
  if (outcome.finalAction !== 'wake' || !alertId) return result;

  // The development this alert belongs to: the one that already carries its cluster, else a new one.
  const existing = app.db
    .prepare(
      `SELECT d.* FROM developments d WHERE d.monitor_id = ? AND EXISTS (
         SELECT 1 FROM json_each(d.evidence_item_ids) e JOIN feed_items f ON f.id = e.value WHERE f.cluster_id = ?)
       LIMIT 1`,
    )
    .get(monitor.id, clusterId) as DevelopmentRow | undefined;
  let developmentId: string;
  let event: 'created' | 'updated';
  if (existing) {
    developmentId = existing.id;
    event = 'updated';
    const updates = parseJson<Array<{ at: string; title: string; feedItemId?: string }>>(existing.updates, []);
    const evidence = parseJson<string[]>(existing.evidence_item_ids, []);
    const updateTitle = lang === 'zh' ? `${source.displayName} 跟进报道：${title}` : `${source.displayName} follows up: ${title}`;
    updates.push({ at: atIso, title: updateTitle, feedItemId });
    evidence.push(feedItemId);
    app.db
      .prepare(
        `UPDATE developments SET updates = ?, evidence_item_ids = ?, last_meaningful_at = ?,
           lifecycle_stage = CASE WHEN json_array_length(?) >= ? THEN 'outcome' ELSE 'steady' END WHERE id = ?`,
      )
      .run(JSON.stringify(updates), JSON.stringify(evidence), atIso, JSON.stringify(updates), OUTCOME_AFTER_UPDATES, developmentId);
  } else {
    developmentId = newId();
    event = 'created';
    app.db
      .prepare(
        `INSERT INTO developments (id, monitor_id, title, summary, timeline_at, occurred_at, last_meaningful_at, created_at,
          lifecycle_stage, updates, evidence_item_ids, primary_evidence_item_id, primary_source_id)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(developmentId, monitor.id, title, summary, atIso, publishedAt, atIso, atIso, 'new', '[]', JSON.stringify([feedItemId]), feedItemId, source.id);
  }
  app.db
    .prepare('INSERT INTO alerts (id, monitor_id, decision_id, development_id, created_at) VALUES (?, ?, ?, ?, ?)')
    .run(alertId, monitor.id, decisionId, developmentId, atIso);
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
    reasonCode: outcome.ruleReason === 'bootstrap_backfill' ? 'bootstrap_backfill' : outcome.llm?.failed ? outcome.ruleReason ?? 'event_signal' : 'llm_wake',
    severity: urgency >= SEVERITY_HIGH ? 'high' : urgency >= SEVERITY_INFO ? 'info' : 'low',
  };
  for (const userId of recipients(app, monitor, event)) {
    const readAt = readAtFor(at, options.readBefore);
    result.notificationIds.push(writeNotification(app, userId, notification, atIso, readAt));
  }
  return result;
}

interface DevelopmentRow {
  id: string;
  title: string;
  updates: string;
  evidence_item_ids: string;
}
