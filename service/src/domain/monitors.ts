import type { AppContext } from '../context.ts';
import { parseJson } from '../db.ts';
import { DomainError, notFound } from '../errors.ts';
import type { Story } from './content.ts';

export interface MonitorRow {
  id: string;
  owner_id: string | null;
  is_official: number;
  topic: string;
  lang: string;
  title: string;
  description: string;
  create_status: 'processing' | 'ready' | 'failed';
  create_step: string;
  create_error: string | null;
  create_hints: string;
  create_started_at: string;
  baseline_status: string;
  baseline_done_at: string | null;
  source_ids: string;
  entities: string;
  keywords: string;
  topic_scope: string;
  judge: string;
  criteria_prompt_default: string;
  push_on_update: number;
  public_report_slug: string | null;
  public_report_generated_at: string | null;
  story: string;
  created_at: string;
  updated_at: string;
}

export interface SubscriptionRow {
  user_id: string;
  monitor_id: string;
  subscribed_at: string;
  muted: number;
  push_on_update: number;
}

export interface TopicScope {
  focus: string[];
  exclude: string[];
  notes: string;
}

export interface JudgeSettings {
  quoteMaxLength: number;
  criteriaPrompt: string;
}

export const FORK_REQUIRED = 'OFFICIAL_MONITOR_FORK_REQUIRED';

export function forkRequired(): DomainError {
  return new DomainError('fork_required', `${FORK_REQUIRED}: official monitors are shared and read-only`);
}

export function storyOf(row: MonitorRow): Story {
  return parseJson<Story>(row.story, { lang: row.lang === 'zh' ? 'zh' : 'en', entities: [], keywords: [] });
}

export function getMonitorRow(app: AppContext, id: string): MonitorRow | undefined {
  return app.db.prepare('SELECT * FROM monitors WHERE id = ?').get(id) as MonitorRow | undefined;
}

export function getSubscription(app: AppContext, userId: string, monitorId: string): SubscriptionRow | undefined {
  return app.db.prepare('SELECT * FROM subscriptions WHERE user_id = ? AND monitor_id = ?').get(userId, monitorId) as
    | SubscriptionRow
    | undefined;
}

/** A monitor the user may read: their own, or any official one. Anything else is "not found". */
export function readableMonitor(app: AppContext, userId: string, id: string): MonitorRow {
  const row = getMonitorRow(app, id);
  if (!row || (row.is_official !== 1 && row.owner_id !== userId)) throw notFound('Monitor', id);
  return row;
}

/** A monitor whose own settings the user may change; official ones need a fork. */
export function writableMonitor(app: AppContext, userId: string, id: string): MonitorRow {
  const row = readableMonitor(app, userId, id);
  if (row.is_official === 1) throw forkRequired();
  return row;
}

/** Ids of every monitor whose output the user receives: own ones and subscriptions. */
export function userMonitorIds(app: AppContext, userId: string): string[] {
  const rows = app.db
    .prepare(
      `SELECT id FROM monitors WHERE owner_id = ?
       UNION SELECT monitor_id AS id FROM subscriptions WHERE user_id = ?`,
    )
    .all(userId, userId) as Array<{ id: string }>;
  return rows.map((row) => row.id);
}

export interface Metrics {
  newLast24h: number;
  heatIndex: number | null;
  lastActivityAt?: string;
}

export function monitorMetrics(app: AppContext, monitorId: string, now = Date.now()): Metrics {
  const since24 = new Date(now - 24 * 3600_000).toISOString();
  const since72 = new Date(now - 72 * 3600_000).toISOString();
  const counts = app.db
    .prepare(
      `SELECT
         (SELECT COUNT(*) FROM feed_items WHERE monitor_id = @id AND matched = 1 AND created_at > @since24) AS matched24,
         (SELECT COUNT(*) FROM gate_decisions WHERE monitor_id = @id AND final_action = 'wake' AND created_at > @since24) AS wakes24,
         (SELECT COUNT(*) FROM developments WHERE monitor_id = @id AND last_meaningful_at > @since72) AS devs72,
         (SELECT MAX(created_at) FROM feed_items WHERE monitor_id = @id) AS lastActivity`,
    )
    .get({ id: monitorId, since24, since72 }) as { matched24: number; wakes24: number; devs72: number; lastActivity: string | null };
  const heat = counts.wakes24 * 1.2 + counts.matched24 * 0.3 + counts.devs72 * 0.25;
  return {
    newLast24h: counts.matched24,
    heatIndex: counts.lastActivity ? Math.round(Math.min(9.9, heat) * 10) / 10 : null,
    ...(counts.lastActivity ? { lastActivityAt: counts.lastActivity } : {}),
  };
}

export function topicScopeOf(row: MonitorRow): TopicScope {
  const scope = parseJson<Partial<TopicScope>>(row.topic_scope, {});
  return {
    focus: Array.isArray(scope.focus) ? scope.focus : [],
    exclude: Array.isArray(scope.exclude) ? scope.exclude : [],
    notes: typeof scope.notes === 'string' ? scope.notes : '',
  };
}

export function judgeOf(row: MonitorRow): JudgeSettings {
  const judge = parseJson<Partial<JudgeSettings>>(row.judge, {});
  return {
    quoteMaxLength: typeof judge.quoteMaxLength === 'number' ? judge.quoteMaxLength : 4000,
    criteriaPrompt: typeof judge.criteriaPrompt === 'string' ? judge.criteriaPrompt : '',
  };
}

export function monitorRecord(app: AppContext, row: MonitorRow, userId: string, detail = false) {
  const subscription = row.is_official === 1 ? getSubscription(app, userId, row.id) : undefined;
  const record: Record<string, unknown> = {
    id: row.id,
    title: row.title,
    description: row.description,
    createStatus: row.create_status,
    createStep: row.create_step,
    createHints: parseJson<string[]>(row.create_hints, []),
    baselineStatus: row.baseline_status,
    createdAt: row.created_at,
    updatedAt: row.updated_at,
    subscribedAt: subscription?.subscribed_at ?? null,
    sourceIds: parseJson<string[]>(row.source_ids, []),
    metrics: monitorMetrics(app, row.id),
    entities: parseJson<string[]>(row.entities, []),
    keywords: parseJson<string[]>(row.keywords, []),
    isOfficial: row.is_official === 1,
    publicReportSlug: row.public_report_slug ?? '',
    ...(row.public_report_generated_at ? { publicReportGeneratedAt: row.public_report_generated_at } : {}),
  };
  if (row.is_official === 1) {
    record.subscriptionMuted = subscription ? subscription.muted === 1 : false;
    record.subscriptionPushOnDevelopmentUpdate = subscription ? subscription.push_on_update === 1 : false;
  } else {
    record.pushOnDevelopmentUpdate = row.push_on_update === 1;
  }
  if (row.create_status === 'failed' && row.create_error) record.createError = row.create_error;
  if (detail) {
    record.topicScope = topicScopeOf(row);
    record.judge = judgeOf(row);
    record.criteriaPromptDefault = row.criteria_prompt_default;
  }
  return record;
}

export function officialEntry(app: AppContext, row: MonitorRow, userId: string) {
  const subscription = getSubscription(app, userId, row.id);
  const metrics = monitorMetrics(app, row.id);
  return {
    id: row.id,
    title: row.title,
    description: row.description,
    heatIndex: metrics.heatIndex,
    newLast24h: metrics.newLast24h,
    sourceCount: parseJson<string[]>(row.source_ids, []).length,
    subscribed: Boolean(subscription),
    subscribedAt: subscription?.subscribed_at ?? null,
    subscriptionMuted: subscription ? subscription.muted === 1 : null,
    publicReportSlug: row.public_report_slug ?? '',
    publicReportGeneratedAt: row.public_report_generated_at ?? null,
  };
}
