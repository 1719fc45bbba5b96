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
  return app.repos.subscriptions.recipients(monitor.id, event === 'updated');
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
  app.repos.notifications.insert({
    id,
    user_id: userId,
    monitor_id: input.monitorId,
    monitor_title: input.monitorTitle,
    title: input.title,
    body: input.body,
    alert_id: input.alertId,
    development_id: input.developmentId,
    development_event: input.developmentEvent,
    notification_kind: input.notificationKind,
    read_at: readAt,
    created_at: createdAt,
    source_id: input.sourceId,
    feed_item_id: input.feedItemId,
    link: input.link,
    urgency_score: input.urgencyScore,
    reason_code: input.reasonCode,
    severity: input.severity,
  });
  return id;
}

/** Announces a stored notification on its owner's sockets (call after the write committed). */
export function emitNotification(app: AppContext, notificationId: string): void {
  const row = app.repos.notifications.find(notificationId);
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
