import type { AppContext } from '../context.ts';
import { parseJson } from '../db.ts';
import { DomainError, notFound } from '../errors.ts';
import type { MonitorRow } from '../repositories/monitors.ts';
import type { SubscriptionRow } from '../repositories/subscriptions.ts';
import type { Story } from './content.ts';

export type { MonitorRow, SubscriptionRow };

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
  return app.repos.monitors.find(id);
}

export function getSubscription(app: AppContext, userId: string, monitorId: string): SubscriptionRow | undefined {
  return app.repos.subscriptions.find(userId, monitorId);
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
  return app.repos.monitors.idsForUser(userId);
}

export interface Metrics {
  newLast24h: number;
  heatIndex: number | null;
  lastActivityAt?: string;
}

export function monitorMetrics(app: AppContext, monitorId: string, now = Date.now()): Metrics {
  const since24 = new Date(now - 24 * 3600_000).toISOString();
  const since72 = new Date(now - 72 * 3600_000).toISOString();
  const counts = app.repos.feedItems.activity(monitorId, since24, since72);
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
  return {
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
    ...(row.is_official === 1
      ? {
          subscriptionMuted: subscription ? subscription.muted === 1 : false,
          subscriptionPushOnDevelopmentUpdate: subscription ? subscription.push_on_update === 1 : false,
        }
      : { pushOnDevelopmentUpdate: row.push_on_update === 1 }),
    ...(row.create_status === 'failed' && row.create_error ? { createError: row.create_error } : {}),
    ...(detail
      ? { topicScope: topicScopeOf(row), judge: judgeOf(row), criteriaPromptDefault: row.criteria_prompt_default }
      : {}),
  };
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
