import crypto from 'node:crypto';
import { z } from 'zod';
import { LOCALES, normalizeLocale } from '../domain/accounts.ts';
import { getMonitorRow, readableMonitor, userMonitorIds } from '../domain/monitors.ts';
import { feedItemRecord, sourcePreviews, type FeedItemRow } from '../domain/records.ts';
import type { AppContext } from '../context.ts';
import { idParam, intQuery, route, type RoutesPlugin } from '../http.ts';
import { DomainError, badRequest, notFound } from '../errors.ts';
import { newId } from '../security.ts';
import { feedItemSchema, sourcePreviewSchema } from './schemas.ts';

const CATEGORIES = [
  'false_positive',
  'false_negative',
  'intent_mismatch',
  'source_issue',
  'source_request',
  'brief_quality',
  'notification_noise',
  'other',
] as const;
const NEEDS_BODY = new Set(['false_negative', 'intent_mismatch', 'source_request']);

const hours = intQuery(1, 24 * 366);
const since = (recentHours: number) => new Date(Date.now() - recentHours * 3600_000).toISOString();
const itemsSchema = z.strictObject({ items: z.array(feedItemSchema) });

/** An item is visible only through a monitor the user may read. */
function readableItem(app: AppContext, userId: string, id: string, monitorId?: string): FeedItemRow {
  const item = app.repos.feedItems.find(id);
  if (!item) throw notFound('Feed item', id);
  if (monitorId !== undefined && monitorId !== item.monitor_id) throw notFound('Feed item', id);
  try {
    readableMonitor(app, userId, item.monitor_id);
  } catch {
    throw notFound('Feed item', id);
  }
  return item;
}

/** `/monitors/:id/…`: the items one monitor kept, and the items of one of its clusters. */
export const monitorFeedRoutes: RoutesPlugin = async (fastify, { app }) => {
  const feedItems = app.repos.feedItems;

  route(
    fastify,
    'GET',
    '/feed-items',
    {
      params: z.object({ id: idParam }),
      query: z.object({
        page: intQuery(1, 100_000).optional(),
        pageSize: intQuery(1, 100).optional(),
        recentHours: hours.optional(),
      }),
      response: z.strictObject({
        items: z.array(feedItemSchema),
        total: z.number(),
        page: z.number(),
        pageSize: z.number(),
      }),
    },
    ({ principal, params, query }) => {
      const monitor = readableMonitor(app, principal.userId, params.id);
      const page = query.page ?? 1;
      const pageSize = query.pageSize ?? 30;
      const { rows, total } = feedItems.pageMatched(
        monitor.id,
        since(query.recentHours ?? 2160),
        pageSize,
        (page - 1) * pageSize,
      );
      return { items: rows.map((row) => feedItemRecord(app, row, monitor.title)), total, page, pageSize };
    },
  );

  route(
    fastify,
    'GET',
    '/clusters/:clusterId/items',
    { params: z.object({ id: idParam, clusterId: idParam }), response: itemsSchema },
    ({ principal, params }) => {
      const monitor = readableMonitor(app, principal.userId, params.id);
      const rows = feedItems.inCluster(monitor.id, params.clusterId, 100);
      if (rows.length === 0) throw notFound('Cluster', params.clusterId);
      return { items: rows.map((row) => feedItemRecord(app, row, monitor.title)) };
    },
  );
};

/** `/feed-items/…`: one item, and its text in the reader's language. */
export const feedItemRoutes: RoutesPlugin = async (fastify, { app }) => {
  route(
    fastify,
    'GET',
    '/:id',
    { params: z.object({ id: idParam }), query: z.object({ monitorId: idParam.optional() }), response: feedItemSchema },
    ({ principal, params, query }) => {
      const item = readableItem(app, principal.userId, params.id, query.monitorId);
      return feedItemRecord(app, item, getMonitorRow(app, item.monitor_id)?.title ?? '');
    },
  );

  route(
    fastify,
    'GET',
    '/:id/translation',
    {
      params: z.object({ id: idParam }),
      query: z.object({ locale: z.string().trim().min(1).max(35) }),
      response: z.strictObject({
        id: z.string(),
        locale: z.string(),
        requestedLocale: z.string(),
        title: z.string(),
        summary: z.string(),
      }),
    },
    ({ principal, params, query }) => {
      const item = readableItem(app, principal.userId, params.id);
      const locale = normalizeLocale(query.locale);
      // Items are written in English and Chinese; Japanese and Korean readers get English.
      const zh = locale === 'zh-CN';
      return {
        id: item.id,
        locale: zh ? 'zh-CN' : 'en',
        requestedLocale: locale,
        title: (zh ? item.title_zh : item.title_en) ?? item.title,
        summary: (zh ? item.summary_zh : item.summary_en) ?? item.summary ?? '',
      };
    },
  );
};

/** `/users/me/home-feed`: what moved on any of the user's monitors. */
export const homeFeedRoutes: RoutesPlugin = async (fastify, { app }) => {
  route(
    fastify,
    'GET',
    '/',
    {
      query: z.object({ recentHours: hours.optional() }),
      response: z.strictObject({
        items: z.array(
          z.strictObject({
            id: z.string(),
            monitorId: z.string(),
            monitorTitle: z.string(),
            title: z.string(),
            timelineAt: z.string().nullable(),
            occurredAt: z.string().nullable(),
            sourcePreviews: z.array(sourcePreviewSchema),
          }),
        ),
        todayCount: z.number(),
      }),
    },
    ({ principal, query }) => {
      const { rows, total } = app.repos.developments.recentAcross(
        userMonitorIds(app, principal.userId),
        since(query.recentHours ?? 24),
        50,
      );
      return {
        items: rows.map((d) => ({
          id: d.id,
          monitorId: d.monitor_id,
          monitorTitle: d.monitor_title,
          title: d.title,
          timelineAt: d.last_meaningful_at,
          occurredAt: d.occurred_at,
          sourcePreviews: sourcePreviews(app, d),
        })),
        todayCount: total,
      };
    },
  );
};

/** `/feedback/…`: what a user says of a monitor's quality. */
export const feedbackRoutes: RoutesPlugin = async (fastify, { app }) => {
  const feedback = app.repos.feedback;

  route(
    fastify,
    'POST',
    '/monitor-quality',
    {
      body: z.object({
        monitorId: idParam,
        subjectType: z.enum(['notification', 'monitor_overall', 'feed_item']),
        sourceSurface: z.enum([
          'notification_detail',
          'monitor_intel',
          'monitor_overall',
          'monitor_settings',
          'timeline_evidence',
        ]),
        category: z.enum(CATEGORIES),
        defaultCategory: z.enum(CATEGORIES).optional(),
        body: z.string().max(2000, 'must have at most 2000 characters').optional(),
        notificationId: idParam.optional(),
        alertId: idParam.optional(),
        feedItemId: idParam.optional(),
        clusterId: idParam.optional(),
        relevanceScore: z.number().min(0).max(1).optional(),
        recentHours: z
          .number()
          .int()
          .min(1)
          .max(24 * 366)
          .optional(),
        platform: z.string().max(32).optional(),
        appVersion: z.string().max(64).optional(),
        locale: z.enum(LOCALES).optional(),
        timeZone: z.string().max(64).optional(),
      }),
      response: z.strictObject({ id: z.string(), duplicate: z.boolean() }),
    },
    ({ principal, body }) => {
      readableMonitor(app, principal.userId, body.monitorId);
      const text = (body.body ?? '').trim();
      if (NEEDS_BODY.has(body.category) && text.length < 10) {
        throw badRequest(`Invalid body: category ${body.category} needs a description of at least 10 characters`);
      }
      if (body.notificationId && !app.repos.notifications.findOwn(principal.userId, body.notificationId)) {
        throw notFound('Notification', body.notificationId);
      }
      if (body.feedItemId) readableItem(app, principal.userId, body.feedItemId, body.monitorId);
      // Alerts and clusters belong to the monitor named; any other would file feedback on what the user cannot see.
      if (body.alertId && !app.repos.alerts.find(body.alertId, body.monitorId)) throw notFound('Alert', body.alertId);
      if (body.clusterId && !app.repos.feedItems.clusterExists(body.monitorId, body.clusterId))
        throw notFound('Cluster', body.clusterId);
      const fingerprint = crypto
        .createHash('sha256')
        .update(
          JSON.stringify([
            body.monitorId,
            body.subjectType,
            body.category,
            body.notificationId ?? '',
            body.alertId ?? '',
            body.feedItemId ?? '',
            body.clusterId ?? '',
            text.toLowerCase().replace(/\s+/g, ' '),
          ]),
        )
        .digest('hex');
      const existing = feedback.findByFingerprint(principal.userId, fingerprint);
      if (existing) return { id: existing, duplicate: true };
      if (feedback.countSince(principal.userId, since(1)) >= app.settings.feedbackMaxPerHour) {
        throw new DomainError('feedback_limit', 'Too many feedback submissions in the last hour: try again later');
      }
      const id = newId();
      feedback.insert({
        id,
        userId: principal.userId,
        monitorId: body.monitorId,
        fingerprint,
        payload: JSON.stringify({ ...body, body: text || undefined }),
        createdAt: new Date().toISOString(),
      });
      app.log(`[feedback] ${body.category} on monitor ${body.monitorId} from user ${principal.userId}`);
      return { id, duplicate: false };
    },
  );
};
