import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import type { AppContext } from '../context.ts';
import { sourceInfo } from '../domain/records.ts';
import { idParam, intQuery, notFound, route } from '../http.ts';

interface NotificationRow {
  id: string;
  user_id: string;
  monitor_id: string;
  monitor_title: string;
  title: string;
  body: string;
  alert_id: string;
  development_id: string | null;
  development_event: string;
  notification_kind: string;
  read_at: string | null;
  created_at: string;
  source_id: string | null;
  feed_item_id: string | null;
  link: string | null;
  urgency_score: number | null;
  reason_code: string | null;
  severity: string;
}


function record(row: NotificationRow) {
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

export function notificationRoutes(fastify: FastifyInstance, app: AppContext): void {
  const own = (userId: string, id: string): NotificationRow => {
    const row = app.db.prepare('SELECT * FROM notifications WHERE id = ? AND user_id = ?').get(id, userId) as NotificationRow | undefined;
    if (!row) throw notFound('Notification', id);
    return row;
  };

  route(
    fastify,
    app,
    'GET',
    '/api/notifications',
    {
      query: z.object({
        page: intQuery(1, 100_000).optional(),
        pageSize: intQuery(1, 100).optional(),
        unreadOnly: z.enum(['true', 'false']).optional(),
      }),
    },
    ({ user, query }) => {
      const page = query.page ?? 1;
      const pageSize = query.pageSize ?? 20;
      const where = `user_id = ?${query.unreadOnly === 'true' ? ' AND read_at IS NULL' : ''}`;
      const total = (app.db.prepare(`SELECT COUNT(*) AS n FROM notifications WHERE ${where}`).get(user.id) as { n: number }).n;
      const rows = app.db
        .prepare(`SELECT * FROM notifications WHERE ${where} ORDER BY created_at DESC, id LIMIT ? OFFSET ?`)
        .all(user.id, pageSize, (page - 1) * pageSize) as NotificationRow[];
      return { items: rows.map(record), total, page, pageSize };
    },
  );

  route(fastify, app, 'GET', '/api/notifications/unread-count', {}, ({ user }) => ({
    count: (app.db.prepare('SELECT COUNT(*) AS n FROM notifications WHERE user_id = ? AND read_at IS NULL').get(user.id) as { n: number }).n,
  }));

  route(fastify, app, 'PATCH', '/api/notifications/read-all', {}, ({ user }) => {
    const result = app.db
      .prepare('UPDATE notifications SET read_at = ? WHERE user_id = ? AND read_at IS NULL')
      .run(new Date().toISOString(), user.id);
    return { modified: result.changes };
  });

  const idParams = z.object({ id: idParam });

  route(fastify, app, 'GET', '/api/notifications/:id', { params: idParams }, ({ user, params }) => record(own(user.id, params.id)));

  route(fastify, app, 'PATCH', '/api/notifications/:id/read', { params: idParams }, ({ user, params }) => {
    const row = own(user.id, params.id);
    const readAt = row.read_at ?? new Date().toISOString();
    if (!row.read_at) app.db.prepare('UPDATE notifications SET read_at = ? WHERE id = ?').run(readAt, row.id);
    return { id: row.id, readAt };
  });

  route(fastify, app, 'DELETE', '/api/notifications/:id', { params: idParams }, ({ user, params }) => {
    const row = own(user.id, params.id);
    app.db.prepare('DELETE FROM notifications WHERE id = ?').run(row.id);
    return { id: row.id, deleted: true };
  });
}
