import crypto from 'node:crypto';
import { z } from 'zod';
import { LOCALES, normalizeLocale } from '../domain/accounts.ts';
import { getMonitorRow, readableMonitor } from '../domain/monitors.ts';
import { feedItemRecord, type FeedItemRow } from '../domain/records.ts';
import { idParam, intQuery, route, type RoutesPlugin } from '../http.ts';
import { DomainError, badRequest, notFound } from '../errors.ts';
import { newId } from '../security.ts';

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

export const feedRoutes: RoutesPlugin = async (fastify, { app }) => {
  const title = (monitorId: string) => getMonitorRow(app, monitorId)?.title ?? '';

  /** An item is visible only through a monitor the user may read. */
  const readableItem = (userId: string, id: string, monitorId?: string): FeedItemRow => {
    const item = app.db.prepare('SELECT * FROM feed_items WHERE id = ?').get(id) as FeedItemRow | undefined;
    if (!item) throw notFound('Feed item', id);
    if (monitorId !== undefined && monitorId !== item.monitor_id) throw notFound('Feed item', id);
    try {
      readableMonitor(app, userId, item.monitor_id);
    } catch {
      throw notFound('Feed item', id);
    }
    return item;
  };

  route(
    fastify,
    'GET',
    '/monitors/:id/feed-items',
    {
      params: z.object({ id: idParam }),
      query: z.object({ page: intQuery(1, 100_000).optional(), pageSize: intQuery(1, 100).optional(), recentHours: intQuery(1, 24 * 366).optional() }),
    },
    ({ principal, params, query }) => {
      const monitor = readableMonitor(app, principal.userId, params.id);
      const page = query.page ?? 1;
      const pageSize = query.pageSize ?? 30;
      const from = new Date(Date.now() - (query.recentHours ?? 2160) * 3600_000).toISOString();
      const total = (
        app.db.prepare('SELECT COUNT(*) AS n FROM feed_items WHERE monitor_id = ? AND matched = 1 AND created_at > ?').get(monitor.id, from) as {
          n: number;
        }
      ).n;
      const rows = app.db
        .prepare(
          `SELECT * FROM feed_items WHERE monitor_id = ? AND matched = 1 AND created_at > ?
           ORDER BY created_at DESC, id LIMIT ? OFFSET ?`,
        )
        .all(monitor.id, from, pageSize, (page - 1) * pageSize) as FeedItemRow[];
      return { items: rows.map((row) => feedItemRecord(app, row, monitor.title)), total, page, pageSize };
    },
  );

  route(
    fastify,
    'GET',
    '/monitors/:id/clusters/:clusterId/items',
    { params: z.object({ id: idParam, clusterId: idParam }) },
    ({ principal, params }) => {
      const monitor = readableMonitor(app, principal.userId, params.id);
      const rows = app.db
        .prepare('SELECT * FROM feed_items WHERE monitor_id = ? AND cluster_id = ? ORDER BY published_at DESC, id LIMIT 100')
        .all(monitor.id, params.clusterId) as FeedItemRow[];
      if (rows.length === 0) throw notFound('Cluster', params.clusterId);
      return { items: rows.map((row) => feedItemRecord(app, row, monitor.title)) };
    },
  );

  route(
    fastify,
    'GET',
    '/feed-items/:id',
    { params: z.object({ id: idParam }), query: z.object({ monitorId: idParam.optional() }) },
    ({ principal, params, query }) => {
      const item = readableItem(principal.userId, params.id, query.monitorId);
      return feedItemRecord(app, item, title(item.monitor_id));
    },
  );

  route(
    fastify,
    'GET',
    '/feed-items/:id/translation',
    { params: z.object({ id: idParam }), query: z.object({ locale: z.string().trim().min(1).max(35) }) },
    ({ principal, params, query }) => {
      const item = readableItem(principal.userId, params.id);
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

  route(
    fastify,
    'POST',
    '/feedback/monitor-quality',
    {
      body: z.object({
        monitorId: idParam,
        subjectType: z.enum(['notification', 'monitor_overall', 'feed_item']),
        sourceSurface: z.enum(['notification_detail', 'monitor_intel', 'monitor_overall', 'monitor_settings', 'timeline_evidence']),
        category: z.enum(CATEGORIES),
        defaultCategory: z.enum(CATEGORIES).optional(),
        body: z.string().max(2000, 'must have at most 2000 characters').optional(),
        notificationId: idParam.optional(),
        alertId: idParam.optional(),
        feedItemId: idParam.optional(),
        clusterId: idParam.optional(),
        relevanceScore: z.number().min(0).max(1).optional(),
        recentHours: z.number().int().min(1).max(24 * 366).optional(),
        platform: z.string().max(32).optional(),
        appVersion: z.string().max(64).optional(),
        locale: z.enum(LOCALES).optional(),
        timeZone: z.string().max(64).optional(),
      }),
    },
    ({ principal, body }) => {
      readableMonitor(app, principal.userId, body.monitorId);
      const text = (body.body ?? '').trim();
      if (NEEDS_BODY.has(body.category) && text.length < 10) {
        throw badRequest(`Invalid body: category ${body.category} needs a description of at least 10 characters`);
      }
      if (body.notificationId) {
        const owned = app.db.prepare('SELECT 1 FROM notifications WHERE id = ? AND user_id = ?').get(body.notificationId, principal.userId);
        if (!owned) throw notFound('Notification', body.notificationId);
      }
      if (body.feedItemId) readableItem(principal.userId, body.feedItemId, body.monitorId);
      // Alerts and clusters belong to the monitor named; any other would file feedback on what the user cannot see.
      if (body.alertId && !app.db.prepare('SELECT 1 FROM alerts WHERE id = ? AND monitor_id = ?').get(body.alertId, body.monitorId)) {
        throw notFound('Alert', body.alertId);
      }
      if (body.clusterId && !app.db.prepare('SELECT 1 FROM feed_items WHERE monitor_id = ? AND cluster_id = ? LIMIT 1').get(body.monitorId, body.clusterId)) {
        throw notFound('Cluster', body.clusterId);
      }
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
      const existing = app.db.prepare('SELECT id FROM feedback WHERE user_id = ? AND fingerprint = ?').get(principal.userId, fingerprint) as
        | { id: string }
        | undefined;
      if (existing) return { id: existing.id, duplicate: true };
      const hourAgo = new Date(Date.now() - 3600_000).toISOString();
      const { n } = app.db.prepare('SELECT COUNT(*) AS n FROM feedback WHERE user_id = ? AND created_at > ?').get(principal.userId, hourAgo) as { n: number };
      if (n >= app.settings.feedbackMaxPerHour) throw new DomainError('feedback_limit', 'Too many feedback submissions in the last hour: try again later');
      const id = newId();
      app.db
        .prepare('INSERT INTO feedback (id, user_id, monitor_id, fingerprint, payload, created_at) VALUES (?, ?, ?, ?, ?, ?)')
        .run(id, principal.userId, body.monitorId, fingerprint, JSON.stringify({ ...body, body: text || undefined }), new Date().toISOString());
      app.log(`[feedback] ${body.category} on monitor ${body.monitorId} from user ${principal.userId}`);
      return { id, duplicate: false };
    },
  );
};
