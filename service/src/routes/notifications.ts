import { z } from 'zod';
import { sourceInfo } from '../domain/records.ts';
import { idParam, intQuery, route, type RoutesPlugin } from '../http.ts';
import { notFound } from '../errors.ts';
import type { NotificationRow } from '../repositories/notifications.ts';

const notificationSchema = z.strictObject({
  id: z.string(),
  title: z.string(),
  body: z.string(),
  monitorId: z.string(),
  monitorTitle: z.string(),
  alertId: z.string(),
  developmentId: z.string().nullable(),
  developmentEvent: z.string(),
  notificationKind: z.string(),
  readAt: z.string().nullable(),
  createdAt: z.string(),
  sourceId: z.string().nullable(),
  sourceDisplayName: z.string().nullable(),
  authorScreenName: z.string().nullable(),
  sourceAvatarUrl: z.string().nullable(),
  link: z.string().nullable(),
  feedItemId: z.string().nullable(),
  urgencyScore: z.number().nullable(),
  reasonCode: z.string().nullable(),
  severity: z.string(),
});

function record(row: NotificationRow): z.input<typeof notificationSchema> {
  const source = sourceInfo(row.source_id);
  const screenName = source?.displayName.startsWith('@') ? source.displayName.slice(1) : null;
  return {
    id: row.id,
    title: row.title,
    body: row.body,
    monitorId: row.monitor_id,
    monitorTitle: row.monitor_title,
    alertId: row.alert_id,
    developmentId: row.development_id,
    developmentEvent: row.development_event,
    notificationKind: row.notification_kind,
    readAt: row.read_at,
    createdAt: row.created_at,
    sourceId: row.source_id,
    sourceDisplayName: source?.displayName ?? null,
    authorScreenName: screenName,
    sourceAvatarUrl: source?.avatarUrl ?? null,
    link: row.link,
    feedItemId: row.feed_item_id,
    urgencyScore: row.urgency_score,
    reasonCode: row.reason_code,
    severity: row.severity,
  };
}

export const notificationRoutes: RoutesPlugin = async (fastify, { app }) => {
  const notifications = app.repos.notifications;
  const own = (userId: string, id: string): NotificationRow => {
    const row = notifications.findOwn(userId, id);
    if (!row) throw notFound('Notification', id);
    return row;
  };

  route(
    fastify,
    'GET',
    '',
    {
      response: z.strictObject({
        items: z.array(notificationSchema),
        total: z.number(),
        page: z.number(),
        pageSize: z.number(),
      }),
      query: z.object({
        page: intQuery(1, 100_000).optional(),
        pageSize: intQuery(1, 100).optional(),
        unreadOnly: z.enum(['true', 'false']).optional(),
      }),
    },
    ({ principal, query }) => {
      const page = query.page ?? 1;
      const pageSize = query.pageSize ?? 20;
      const { rows, total } = notifications.page(principal.userId, {
        unreadOnly: query.unreadOnly === 'true',
        limit: pageSize,
        offset: (page - 1) * pageSize,
      });
      return { items: rows.map(record), total, page, pageSize };
    },
  );

  route(fastify, 'GET', '/unread-count', { response: z.strictObject({ count: z.number() }) }, ({ principal }) => ({
    count: notifications.unreadCount(principal.userId),
  }));

  route(fastify, 'PATCH', '/read-all', { response: z.strictObject({ modified: z.number() }) }, ({ principal }) => {
    return { modified: notifications.markAllRead(principal.userId, new Date().toISOString()) };
  });

  const idParams = z.object({ id: idParam });

  route(fastify, 'GET', '/:id', { params: idParams, response: notificationSchema }, ({ principal, params }) =>
    record(own(principal.userId, params.id)),
  );

  route(
    fastify,
    'PATCH',
    '/:id/read',
    { params: idParams, response: z.strictObject({ id: z.string(), readAt: z.string() }) },
    ({ principal, params }) => {
      const row = own(principal.userId, params.id);
      const readAt = row.read_at ?? new Date().toISOString();
      if (!row.read_at) notifications.markRead(row.id, readAt);
      return { id: row.id, readAt };
    },
  );

  route(
    fastify,
    'DELETE',
    '/:id',
    { params: idParams, response: z.strictObject({ id: z.string(), deleted: z.boolean() }) },
    ({ principal, params }) => {
      const row = own(principal.userId, params.id);
      notifications.remove(row.id);
      return { id: row.id, deleted: true };
    },
  );
};
