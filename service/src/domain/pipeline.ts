// The simulated monitoring pipeline: an item arrives for a monitor, passes the gate
// (bound source → relevance → rules → admission → AI judge), and when it wakes it
// becomes an alert on a development and notifications for everyone who receives it.
import crypto from 'node:crypto';
import type { AppContext } from '../context.ts';
import { parseJson } from '../db.ts';
import { newId } from '../security.ts';
import { SOURCES, generateText, pick, sourcesFor, type GeneratedText, type Lang, type Rng } from './content.ts';
import { judgeOf, storyOf, topicScopeOf, type JudgeSettings, type MonitorRow, type TopicScope } from './monitors.ts';

export type Quality = 'strong' | 'weak' | 'noise';

export interface GateStage {
  stage: string;
  action: string;
  reasonCode?: string;
  reasonText?: string;
  score?: number;
  band?: string;
}

export interface GateOutcome {
  stages: GateStage[];
  finalAction: 'wake' | 'drop';
  summaryReason: string;
  ruleReason?: string;
  llm?: { failed: boolean; reason: string; promptHash?: string };
  matched: boolean;
}

export interface GateInput {
  lang: Lang;
  bound: boolean;
  sourceKind: string;
  relevance: number;
  contentRole: string;
  noise: boolean;
  backfill: boolean;
  text: string;
  title: string;
  scope: TopicScope;
  judge: JudgeSettings;
  keywords: string[];
  llmFails: boolean;
}

const round3 = (n: number) => Math.round(n * 1000) / 1000;

function contains(text: string, terms: string[]): string | undefined {
  const lower = text.toLowerCase();
  return terms.map((t) => t.trim()).find((term) => term.length > 0 && lower.includes(term.toLowerCase()));
}

/** The gate itself: a pure function of the item and the monitor's settings. */
export function runGate(input: GateInput): GateOutcome {
  const stages: GateStage[] = [];
  const zh = input.lang === 'zh';
  const drop = (summaryReason: string, matched: boolean): GateOutcome => ({ stages, finalAction: 'drop', summaryReason, matched });

  stages.push({ stage: 'bound_source', action: 'pass', reasonCode: input.bound ? 'bound_hit' : 'bound_skip' });

  const score = round3(input.relevance);
  const band = score >= 0.62 ? 'high' : score >= 0.46 ? 'mid' : 'low';
  const primary = input.bound && (input.sourceKind === 'official' || input.sourceKind === 'filing');
  if (primary) {
    stages.push({ stage: 'semantic', action: 'pass', reasonCode: 'semantic_primary_bypass', score, band });
  } else if (band === 'high') {
    stages.push({ stage: 'semantic', action: 'pass', reasonCode: 'semantic_high', score, band });
  } else {
    const code = band === 'mid' ? 'semantic_mid' : 'semantic_low';
    stages.push({ stage: 'semantic', action: 'drop', reasonCode: code, score, band });
    return drop(code, false);
  }

  const excluded = contains(input.text, input.scope.exclude);
  if (excluded) {
    stages.push({
      stage: 'rule',
      action: 'drop',
      reasonCode: 'noisy_context',
      reasonText: zh ? `命中默认排除：${excluded}` : `Matches a default exclusion: ${excluded}`,
    });
    return drop('noisy_context', true);
  }
  if (input.contentRole === 'repost' || input.contentRole === 'reply') {
    const code = `content_role_${input.contentRole}`;
    stages.push({ stage: 'rule', action: 'drop', reasonCode: code });
    return drop(code, true);
  }
  if (input.noise) {
    stages.push({ stage: 'rule', action: 'drop', reasonCode: 'no_event_signal' });
    return drop('no_event_signal', true);
  }
  const focusHit = contains(input.text, [...input.scope.focus, ...input.keywords]);
  let ruleReason: string;
  if (input.backfill) ruleReason = 'bootstrap_backfill';
  else if (focusHit) ruleReason = 'keyword_hit';
  else if (input.sourceKind === 'filing') ruleReason = 'company_primary';
  else if (primary || input.sourceKind === 'social') ruleReason = 'primary_authored';
  else ruleReason = 'event_signal';
  stages.push({
    stage: 'rule',
    action: 'pass',
    reasonCode: ruleReason,
    ...(focusHit ? { reasonText: zh ? `命中关注词：${focusHit}` : `Focus term: ${focusHit}` } : {}),
  });

  stages.push({ stage: 'admission', action: 'admit', score: round3(Math.min(1, score + 0.05)), band: 'admit' });

  const promptHash = input.judge.criteriaPrompt
    ? crypto.createHash('sha256').update(input.judge.criteriaPrompt).digest('hex').slice(0, 8)
    : undefined;
  if (input.llmFails) {
    const reason = zh ? 'AI 终审超时，沿用规则结论' : 'AI judge timed out; the rule outcome was kept';
    stages.push({ stage: 'llm', action: 'wake', reasonCode: 'llm_failed_keep_wake', reasonText: reason });
    return {
      stages,
      finalAction: 'wake',
      summaryReason: 'llm_failed_keep_wake',
      ruleReason,
      llm: { failed: true, reason, ...(promptHash ? { promptHash } : {}) },
      matched: true,
    };
  }
  const material = score >= 0.7 || (score >= 0.62 && Boolean(focusHit)) || primary || input.backfill;
  if (!material) {
    const reason = zh ? `相关但非实质进展：${input.title}` : `Related, but not material progress: ${input.title}`;
    stages.push({ stage: 'llm', action: 'drop', reasonCode: 'llm_drop', reasonText: reason });
    return { stages, finalAction: 'drop', summaryReason: 'llm_drop', ruleReason, llm: { failed: false, reason, ...(promptHash ? { promptHash } : {}) }, matched: true };
  }
  const reason = zh ? `实质进展：${input.title}` : `Material progress: ${input.title}`;
  stages.push({ stage: 'llm', action: 'wake', reasonCode: 'llm_wake', reasonText: reason });
  return { stages, finalAction: 'wake', summaryReason: 'llm_wake', ruleReason, llm: { failed: false, reason, ...(promptHash ? { promptHash } : {}) }, matched: true };
}

// Ingestion ----------------------------------------------------------------------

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
  const useBound = boundSources.length > 0 && rng.next() < 0.75;
  const source = useBound ? pick(rng, boundSources) : pick(rng, sourcesFor(lang));
  const atIso = at.toISOString();

  // A strong item sometimes re-reports a recent event: same text, another source, same cluster.
  let text: GeneratedText;
  let clusterId: string;
  const recent =
    quality === 'strong' && rng.next() < 0.35
      ? (app.db
          .prepare(
            `SELECT id, title_en, summary_en, title_zh, summary_zh, cluster_id FROM feed_items
             WHERE monitor_id = ? AND matched = 1 AND created_at > ? AND created_at <= ? ORDER BY created_at DESC LIMIT 5`,
          )
          .all(monitor.id, new Date(at.getTime() - 72 * 3600_000).toISOString(), atIso) as RecentItem[])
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

  const relevance =
    quality === 'strong' ? 0.7 + rng.next() * 0.25 : quality === 'weak' ? 0.3 + rng.next() * 0.38 : 0.35 + rng.next() * 0.35;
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
    llmFails: quality === 'strong' && rng.next() < 0.04,
  });

  const feedItemId = newId();
  const publishedAt = new Date(at.getTime() - Math.floor(rng.next() * 40 * 60_000)).toISOString();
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
           lifecycle_stage = CASE WHEN json_array_length(?) >= 3 THEN 'outcome' ELSE 'steady' END WHERE id = ?`,
      )
      .run(JSON.stringify(updates), JSON.stringify(evidence), atIso, JSON.stringify(updates), developmentId);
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
  const urgency = Math.round(Math.min(1, relevance + (event === 'created' ? 0.05 : 0)) * 100) / 100;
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
    severity: urgency >= 0.85 ? 'high' : urgency >= 0.6 ? 'info' : 'low',
  };
  for (const userId of recipients(app, monitor, event)) {
    const readAt = options.readBefore && at < options.readBefore ? new Date(at.getTime() + 3600_000).toISOString() : null;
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

/** Who hears about an alert: the owner, or unmuted subscribers; updates only for those who asked. */
export function recipients(app: AppContext, monitor: MonitorRow, event: 'created' | 'updated'): string[] {
  if (monitor.is_official !== 1) {
    if (!monitor.owner_id) return [];
    if (event === 'updated' && monitor.push_on_update !== 1) return [];
    return [monitor.owner_id];
  }
  const rows = app.db
    .prepare(
      `SELECT user_id FROM subscriptions WHERE monitor_id = ? AND muted = 0 ${event === 'updated' ? 'AND push_on_update = 1' : ''}`,
    )
    .all(monitor.id) as Array<{ user_id: string }>;
  return rows.map((row) => row.user_id);
}

export interface NotificationInput {
  monitorId: string;
  monitorTitle: string;
  title: string;
  body: string;
  alertId: string;
  developmentId: string | null;
  developmentEvent: string;
  notificationKind: string;
  sourceId: string | null;
  feedItemId: string | null;
  link: string | null;
  urgencyScore: number | null;
  reasonCode: string | null;
  severity: string;
}

export function writeNotification(
  app: AppContext,
  userId: string,
  input: NotificationInput,
  createdAt: string,
  readAt: string | null,
): string {
  const id = newId();
  app.db
    .prepare(
      `INSERT INTO notifications (id, user_id, monitor_id, monitor_title, title, body, alert_id, development_id, development_event,
        notification_kind, read_at, created_at, source_id, feed_item_id, link, urgency_score, reason_code, severity)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    )
    .run(
      id,
      userId,
      input.monitorId,
      input.monitorTitle,
      input.title,
      input.body,
      input.alertId,
      input.developmentId,
      input.developmentEvent,
      input.notificationKind,
      readAt,
      createdAt,
      input.sourceId,
      input.feedItemId,
      input.link,
      input.urgencyScore,
      input.reasonCode,
      input.severity,
    );
  return id;
}

/** Announces a stored notification on its owner's sockets (call after the write committed). */
export function emitNotification(app: AppContext, notificationId: string): void {
  const row = app.db.prepare('SELECT * FROM notifications WHERE id = ?').get(notificationId) as
    | { user_id: string; title: string; body: string; monitor_title: string; severity: string; created_at: string }
    | undefined;
  if (!row) return;
  app.realtime.emitToUser(row.user_id, 'notification.created', {
    notificationId,
    title: row.title,
    body: row.body,
    monitorTitle: row.monitor_title,
    severity: row.severity,
    createdAt: row.created_at,
  });
}

// The rolling weekly brief ----------------------------------------------------------

interface BriefDevelopment {
  id: string;
  title: string;
  summary: string | null;
  last_meaningful_at: string;
  created_at: string;
}

const CHANGE_TEXT: Record<string, { en: string; zh: string; severity: string }> = {
  escalation: { en: 'The situation is escalating', zh: '事态升级', severity: 'high' },
  de_escalation: { en: 'The situation is calming down', zh: '事态降温', severity: 'low' },
};

/**
 * Recomputes the rolling weekly brief. With `notify`, a change of the situation to
 * escalation or de-escalation raises a general monitor update for everyone who receives
 * the monitor; the ids of those notifications are answered.
 */
export function refreshBrief(
  app: AppContext,
  monitor: MonitorRow,
  now: Date = new Date(),
  options: { notify?: boolean; readBefore?: Date } = {},
): string[] {
  const lang = storyOf(monitor).lang;
  const weekAgo = new Date(now.getTime() - 168 * 3600_000).toISOString();
  const twoWeeksAgo = new Date(now.getTime() - 336 * 3600_000).toISOString();
  const dayAgo = new Date(now.getTime() - 24 * 3600_000).toISOString();
  const nowIso = now.toISOString();
  const developments = app.db
    .prepare(
      `SELECT id, title, summary, last_meaningful_at, created_at FROM developments
       WHERE monitor_id = ? AND last_meaningful_at > ? AND last_meaningful_at <= ? ORDER BY last_meaningful_at DESC`,
    )
    .all(monitor.id, weekAgo, nowIso) as BriefDevelopment[];
  const thisWeek = developments.filter((d) => d.created_at > weekAgo).length;
  const lastWeek = (
    app.db
      .prepare('SELECT COUNT(*) AS n FROM developments WHERE monitor_id = ? AND created_at > ? AND created_at <= ?')
      .get(monitor.id, twoWeeksAgo, weekAgo) as { n: number }
  ).n;
  const today = developments.filter((d) => d.created_at > dayAgo).length;
  let changeType: string;
  if (thisWeek === 0) changeType = 'no_change';
  else if (thisWeek >= Math.max(2, lastWeek * 2)) changeType = 'escalation';
  else if (thisWeek < lastWeek) changeType = 'de_escalation';
  else if (today > 0) changeType = 'new_development';
  else changeType = 'no_change';

  const paragraphs: string[] = [];
  if (developments.length > 0) {
    const latest = developments[0].last_meaningful_at;
    paragraphs.push(
      lang === 'zh'
        ? `过去 7 天，${monitor.title}共有 **${developments.length} 条进展**，最近一次更新于 ${latest}。`
        : `Over the last 7 days, **${developments.length} developments** moved on ${monitor.title}; the latest update came at ${latest}.`,
    );
    for (const development of developments.slice(0, 4)) {
      paragraphs.push(`**${development.title}** — ${development.summary ?? ''} [[${development.id}]]`);
    }
  }
  const previous = app.db.prepare('SELECT change_type FROM briefs WHERE monitor_id = ?').get(monitor.id) as { change_type: string } | undefined;
  const runId = newId();
  const day = nowIso.slice(0, 10);
  app.db
    .prepare(
      `INSERT INTO briefs (monitor_id, run_id, completed_at, change_type, key_changes, period_key, window_label, paragraphs, last_activity_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
       ON CONFLICT(monitor_id) DO UPDATE SET run_id = excluded.run_id, completed_at = excluded.completed_at,
         change_type = excluded.change_type, key_changes = excluded.key_changes, period_key = excluded.period_key,
         window_label = excluded.window_label, paragraphs = excluded.paragraphs, last_activity_at = excluded.last_activity_at`,
    )
    .run(
      monitor.id,
      runId,
      nowIso,
      changeType,
      JSON.stringify(developments.slice(0, 3).map((d) => d.title)),
      `weekly_rolling:${day}:168h`,
      'rolling_hours:168',
      JSON.stringify(paragraphs),
      developments[0]?.last_meaningful_at ?? null,
    );
  const change = CHANGE_TEXT[changeType];
  if (!options.notify || !previous || previous.change_type === changeType || !change) return [];
  const headline = lang === 'zh' ? `${monitor.title}：${change.zh}` : `${monitor.title}: ${change.en.toLowerCase()}`;
  const body =
    developments.length > 0
      ? lang === 'zh'
        ? `本周 ${developments.length} 条进展，最新：${developments[0].title}`
        : `${developments.length} developments this week; latest: ${developments[0].title}`
      : '';
  const readAt = options.readBefore && now < options.readBefore ? new Date(now.getTime() + 3600_000).toISOString() : null;
  return recipients(app, monitor, 'created').map((userId) =>
    writeNotification(
      app,
      userId,
      {
        monitorId: monitor.id,
        monitorTitle: monitor.title,
        title: headline,
        body,
        alertId: '',
        developmentId: null,
        developmentEvent: 'updated',
        notificationKind: 'monitor_update',
        sourceId: null,
        feedItemId: null,
        link: null,
        urgencyScore: null,
        reasonCode: null,
        severity: change.severity,
      },
      nowIso,
      readAt,
    ),
  );
}
