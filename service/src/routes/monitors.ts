import { z } from 'zod';
import { parseJson } from '../db.ts';
import { idParam, intQuery, route, type RoutesPlugin } from '../http.ts';
import { badRequest, notFound } from '../errors.ts';
import { advanceCreation, createMonitor, TOPIC_NOT_MEANINGFUL } from '../domain/creation.ts';
import { isMeaningfulTopic } from '../domain/content.ts';
import {
  getMonitorRow,
  getSubscription,
  monitorRecord,
  officialEntry,
  readableMonitor,
  userMonitorIds,
  writableMonitor,
  type MonitorRow,
} from '../domain/monitors.ts';
import { decisionRecord, developmentRecord } from '../domain/records.ts';
import { decisionSchema, developmentSchema, monitorSchema, officialEntrySchema, pageOf } from './schemas.ts';

const MAX_OWN_MONITORS = 50;

const hours = intQuery(1, 24 * 366);
const windowQuery = z.object({ recentHours: hours.optional() });
const pageQuery = {
  page: intQuery(1, 100_000).optional(),
  pageSize: intQuery(1, 100).optional(),
  recentHours: hours.optional(),
};
const idParams = z.object({ id: idParam });

const tagList = z
  .array(z.string().max(200, 'entries must have at most 200 characters'))
  .max(12, 'must have at most 12 entries')
  .transform((list) => list.map((entry) => entry.trim()).filter((entry) => entry.length > 0));

const since = (recentHours: number) => new Date(Date.now() - recentHours * 3600_000).toISOString();

const subscriptionSchema = z.strictObject({
  monitorId: z.string(),
  muted: z.boolean(),
  pushOnDevelopmentUpdate: z.boolean(),
});

/** Everything under `/monitors`: own monitors, the official catalogue, and what each monitor found. */
export const monitorRoutes: RoutesPlugin = async (fastify, { app }) => {
  const monitors = app.repos.monitors;
  const subscriptions = app.repos.subscriptions;
  const developments = app.repos.developments;
  const decisions = app.repos.gateDecisions;
  const alerts = app.repos.alerts;
  const briefs = app.repos.briefs;

  const fresh = (row: MonitorRow): MonitorRow => {
    if (row.create_status === 'processing') {
      advanceCreation(app, row.id);
      return getMonitorRow(app, row.id) ?? row;
    }
    return row;
  };
  const detail = (id: string, userId: string) => monitorRecord(app, getMonitorRow(app, id)!, userId, true);

  route(fastify, 'GET', '/', { query: windowQuery, response: z.array(monitorSchema) }, ({ principal }) =>
    monitors.listForUser(principal.userId).map((row) => monitorRecord(app, fresh(row), principal.userId)),
  );

  route(fastify, 'GET', '/has-any', { response: z.strictObject({ hasMonitors: z.boolean() }) }, ({ principal }) => ({
    hasMonitors: userMonitorIds(app, principal.userId).length > 0,
  }));

  route(
    fastify,
    'GET',
    '/metrics-summary',
    {
      query: windowQuery,
      response: z.strictObject({
        recentHours: z.number(),
        gateStats: z.strictObject({ total: z.number(), drop: z.number(), wake: z.number() }),
      }),
    },
    ({ principal, query }) => {
      const counts = decisions.countsAcross(userMonitorIds(app, principal.userId), since(query.recentHours ?? 24));
      return {
        recentHours: query.recentHours ?? 24,
        gateStats: { total: counts.total, drop: counts.dropped, wake: counts.woken },
      };
    },
  );

  route(
    fastify,
    'GET',
    '/gate-tape',
    {
      response: z.strictObject({
        items: z.array(
          z.strictObject({
            id: z.string(),
            itemTitle: z.string(),
            title: z.string(),
            action: z.string(),
            feedItemId: z.string().nullable(),
            monitorId: z.string(),
            createdAt: z.string(),
          }),
        ),
      }),
    },
    ({ principal }) => ({
      items: decisions.latestAcross(userMonitorIds(app, principal.userId), 20).map((row) => ({
        id: row.id,
        itemTitle: row.item_title ?? '',
        title: row.item_title ?? '',
        action: row.final_action,
        feedItemId: row.feed_item_id,
        monitorId: row.monitor_id,
        createdAt: row.created_at,
      })),
    }),
  );

  route(fastify, 'GET', '/official', { response: z.array(officialEntrySchema) }, ({ principal }) =>
    monitors.listOfficial().map((row) => officialEntry(app, row, principal.userId)),
  );

  route(
    fastify,
    'POST',
    '/',
    {
      body: z.object({ topic: z.string().trim().min(1, 'is required').max(500, 'must have at most 500 characters') }),
      response: z.strictObject({ id: z.string(), createStep: z.string(), createStatus: z.string(), title: z.string() }),
    },
    ({ principal, body }) => {
      if (monitors.countOwned(principal.userId) >= MAX_OWN_MONITORS)
        throw badRequest(`Monitor limit reached: at most ${MAX_OWN_MONITORS} monitors per account`);
      // The client maps this exact code to its own advice, so it goes out bare.
      if (!isMeaningfulTopic(body.topic)) throw badRequest(TOPIC_NOT_MEANINGFUL);
      const row = createMonitor(app, principal.userId, body.topic);
      return { id: row.id, createStep: row.create_step, createStatus: row.create_status, title: row.title };
    },
  );

  route(
    fastify,
    'GET',
    '/:id/create-status',
    {
      params: idParams,
      response: z.strictObject({
        createStatus: z.enum(['processing', 'ready', 'failed']),
        createStep: z.string(),
        createError: z.string().optional(),
      }),
    },
    ({ principal, params }) => {
      const row = fresh(readableMonitor(app, principal.userId, params.id));
      return {
        createStatus: row.create_status,
        createStep: row.create_step,
        ...(row.create_status === 'failed' ? { createError: row.create_error ?? 'create_failed' } : {}),
      };
    },
  );

  route(
    fastify,
    'GET',
    '/:id/intelligence',
    {
      params: idParams,
      query: z.object({ recentHours: hours.optional(), briefProfile: z.string().max(40).optional() }),
      response: z.strictObject({
        monitorId: z.string(),
        intelligenceReady: z.boolean(),
        weeklyBrief: z.array(z.string()),
        briefMeta: z
          .strictObject({
            runId: z.string(),
            completedAt: z.string(),
            changeType: z.string(),
            keyChanges: z.array(z.string()),
            periodKey: z.string(),
            windowLabel: z.string(),
          })
          .optional(),
        lastActivityAt: z.string().optional(),
      }),
    },
    ({ principal, params }) => {
      const row = fresh(readableMonitor(app, principal.userId, params.id));
      const brief = briefs.find(row.id);
      const ready = row.create_status === 'ready';
      return {
        monitorId: row.id,
        intelligenceReady: ready,
        weeklyBrief: ready && brief ? parseJson<string[]>(brief.paragraphs, []) : [],
        ...(ready && brief
          ? {
              briefMeta: {
                runId: brief.run_id,
                completedAt: brief.completed_at,
                changeType: brief.change_type,
                keyChanges: parseJson<string[]>(brief.key_changes, []),
                periodKey: brief.period_key,
                windowLabel: brief.window_label,
              },
            }
          : {}),
        ...(brief?.last_activity_at ? { lastActivityAt: brief.last_activity_at } : {}),
      };
    },
  );

  route(fastify, 'GET', '/:id', { params: idParams, response: monitorSchema }, ({ principal, params }) =>
    monitorRecord(app, fresh(readableMonitor(app, principal.userId, params.id)), principal.userId, true),
  );

  route(
    fastify,
    'PATCH',
    '/:id/topic-scope',
    {
      params: idParams,
      body: z.object({
        focus: tagList,
        exclude: tagList,
        notes: z.string().max(1000, 'must have at most 1000 characters'),
      }),
      response: monitorSchema,
    },
    ({ principal, params, body }) => {
      const row = writableMonitor(app, principal.userId, params.id);
      monitors.updateSetting(
        row.id,
        'topic_scope',
        JSON.stringify({ focus: body.focus, exclude: body.exclude, notes: body.notes }),
        new Date().toISOString(),
      );
      return detail(row.id, principal.userId);
    },
  );

  route(
    fastify,
    'PATCH',
    '/:id/judge',
    {
      params: idParams,
      body: z.object({
        quoteMaxLength: z.number().int('must be a whole number').min(200).max(8000),
        criteriaPrompt: z.string().max(2000, 'must have at most 2000 characters'),
      }),
      response: monitorSchema,
    },
    ({ principal, params, body }) => {
      const row = writableMonitor(app, principal.userId, params.id);
      monitors.updateSetting(
        row.id,
        'judge',
        JSON.stringify({ quoteMaxLength: body.quoteMaxLength, criteriaPrompt: body.criteriaPrompt }),
        new Date().toISOString(),
      );
      return detail(row.id, principal.userId);
    },
  );

  route(
    fastify,
    'POST',
    '/:id/judge/reset-criteria-prompt',
    { params: idParams, response: monitorSchema },
    ({ principal, params }) => {
      const row = writableMonitor(app, principal.userId, params.id);
      const judge = parseJson<{ quoteMaxLength?: number }>(row.judge, {});
      monitors.updateSetting(
        row.id,
        'judge',
        JSON.stringify({ quoteMaxLength: judge.quoteMaxLength ?? 4000, criteriaPrompt: row.criteria_prompt_default }),
        new Date().toISOString(),
      );
      return detail(row.id, principal.userId);
    },
  );

  route(
    fastify,
    'PATCH',
    '/:id/push-preference',
    { params: idParams, body: z.object({ pushOnDevelopmentUpdate: z.boolean() }), response: monitorSchema },
    ({ principal, params, body }) => {
      const row = writableMonitor(app, principal.userId, params.id);
      monitors.updateSetting(row.id, 'push_on_update', body.pushOnDevelopmentUpdate ? 1 : 0, new Date().toISOString());
      return detail(row.id, principal.userId);
    },
  );

  route(
    fastify,
    'DELETE',
    '/:id',
    { params: idParams, response: z.strictObject({ id: z.string(), deleted: z.literal(true) }) },
    ({ principal, params }) => {
      const row = writableMonitor(app, principal.userId, params.id);
      monitors.remove(row.id);
      return { id: row.id, deleted: true as const };
    },
  );

  // Official subscriptions -----------------------------------------------------------

  const official = (id: string): MonitorRow => {
    const row = getMonitorRow(app, id);
    if (!row || row.is_official !== 1) throw notFound('Official monitor', id);
    return row;
  };

  route(
    fastify,
    'POST',
    '/:id/subscribe',
    { params: idParams, response: subscriptionSchema.extend({ subscribedAt: z.string() }) },
    ({ principal, params }) => {
      const row = official(params.id);
      subscriptions.add(principal.userId, row.id, new Date().toISOString());
      const subscription = getSubscription(app, principal.userId, row.id)!;
      return {
        monitorId: row.id,
        subscribedAt: subscription.subscribed_at,
        muted: subscription.muted === 1,
        pushOnDevelopmentUpdate: subscription.push_on_update === 1,
      };
    },
  );

  route(
    fastify,
    'PATCH',
    '/:id/subscription',
    {
      params: idParams,
      body: z
        .object({ muted: z.boolean().optional(), pushOnDevelopmentUpdate: z.boolean().optional() })
        .refine(
          (b) => (b.muted === undefined) !== (b.pushOnDevelopmentUpdate === undefined),
          'give exactly one of muted or pushOnDevelopmentUpdate',
        ),
      response: subscriptionSchema,
    },
    ({ principal, params, body }) => {
      const row = official(params.id);
      if (!getSubscription(app, principal.userId, row.id)) throw notFound('Subscription', row.id);
      if (body.muted !== undefined) subscriptions.setMuted(principal.userId, row.id, body.muted);
      else subscriptions.setPushOnUpdate(principal.userId, row.id, body.pushOnDevelopmentUpdate === true);
      const subscription = getSubscription(app, principal.userId, row.id)!;
      return {
        monitorId: row.id,
        muted: subscription.muted === 1,
        pushOnDevelopmentUpdate: subscription.push_on_update === 1,
      };
    },
  );

  route(
    fastify,
    'DELETE',
    '/:id/subscription',
    { params: idParams, response: z.strictObject({ monitorId: z.string(), unsubscribed: z.literal(true) }) },
    ({ principal, params }) => {
      const row = official(params.id);
      if (!subscriptions.remove(principal.userId, row.id)) throw notFound('Subscription', row.id);
      return { monitorId: row.id, unsubscribed: true as const };
    },
  );

  // Developments, alerts, gate decisions --------------------------------------------

  route(
    fastify,
    'GET',
    '/:id/developments',
    {
      params: idParams,
      query: z.object({ ...pageQuery, sort: z.enum(['updated', 'timeline']).optional() }),
      response: pageOf(developmentSchema),
    },
    ({ principal, params, query }) => {
      const row = readableMonitor(app, principal.userId, params.id);
      const page = query.page ?? 1;
      const pageSize = query.pageSize ?? 20;
      const { rows, total } = developments.page(
        row.id,
        since(query.recentHours ?? 2160),
        query.sort ?? 'timeline',
        pageSize,
        (page - 1) * pageSize,
      );
      return { items: rows.map((d) => developmentRecord(app, d)), total, page, pageSize };
    },
  );

  const alertParams = z.object({ id: idParam, alertId: idParam });
  const alertOf = (monitorId: string, alertId: string) => {
    const alert = alerts.find(alertId, monitorId);
    if (!alert) throw notFound('Alert', alertId);
    return alert;
  };

  route(
    fastify,
    'GET',
    '/:id/developments/by-alert/:alertId',
    { params: alertParams, response: developmentSchema },
    ({ principal, params }) => {
      const row = readableMonitor(app, principal.userId, params.id);
      const alert = alertOf(row.id, params.alertId);
      const development = alert.development_id ? developments.find(alert.development_id) : undefined;
      if (!development) throw notFound('Development for alert', params.alertId);
      return developmentRecord(app, development);
    },
  );

  route(
    fastify,
    'GET',
    '/:id/alerts/:alertId',
    {
      params: alertParams,
      response: z.strictObject({
        id: z.string(),
        monitorId: z.string(),
        decisionId: z.string().nullable(),
        developmentId: z.string().nullable(),
        createdAt: z.string(),
      }),
    },
    ({ principal, params }) => {
      const row = readableMonitor(app, principal.userId, params.id);
      const alert = alertOf(row.id, params.alertId);
      return {
        id: alert.id,
        monitorId: alert.monitor_id,
        decisionId: alert.decision_id,
        developmentId: alert.development_id,
        createdAt: alert.created_at,
      };
    },
  );

  route(
    fastify,
    'GET',
    '/:id/gate-decisions',
    {
      params: idParams,
      query: z.object({ ...pageQuery, action: z.enum(['wake', 'drop']).optional() }),
      response: pageOf(decisionSchema),
    },
    ({ principal, params, query }) => {
      const row = readableMonitor(app, principal.userId, params.id);
      const page = query.page ?? 1;
      const pageSize = query.pageSize ?? 30;
      const actions = query.action ? [query.action] : (['wake', 'drop'] as const);
      const { rows, total } = decisions.page(
        row.id,
        since(query.recentHours ?? 2160),
        actions,
        pageSize,
        (page - 1) * pageSize,
      );
      return { items: rows.map(decisionRecord), total, page, pageSize };
    },
  );

  route(
    fastify,
    'GET',
    '/:id/gate-decisions/:decisionId',
    { params: z.object({ id: idParam, decisionId: idParam }), response: decisionSchema },
    ({ principal, params }) => {
      const row = readableMonitor(app, principal.userId, params.id);
      const decision = decisions.find(params.decisionId, row.id);
      if (!decision) throw notFound('Gate decision', params.decisionId);
      return decisionRecord(decision);
    },
  );
};
