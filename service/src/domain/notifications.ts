// Notifications: who receives an alert, the stored row, and its announcement on the sockets.
import type { AppContext } from '../context.ts';
import { newId } from '../security.ts';
import type { MonitorRow } from './monitors.ts';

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

/** Seed notifications older than the seed's "read before" moment were read an hour after they came. */
export function readAtFor(at: Date, readBefore: Date | undefined): string | null {
  return readBefore && at < readBefore ? new Date(at.getTime() + 3600_000).toISOString() : null;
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
