// The notifications table, always seen through its owner.
import type { DB } from '../db.ts';

export interface NotificationRow {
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

export function notificationsRepository(db: DB) {
  return {
    find(id: string): NotificationRow | undefined {
      return db.prepare('SELECT * FROM notifications WHERE id = ?').get(id) as NotificationRow | undefined;
    },

    insert(row: NotificationRow): void {
      db.prepare(
        `INSERT INTO notifications (id, user_id, monitor_id, monitor_title, title, body, alert_id, development_id, development_event,
          notification_kind, read_at, created_at, source_id, feed_item_id, link, urgency_score, reason_code, severity)
         VALUES (@id, @user_id, @monitor_id, @monitor_title, @title, @body, @alert_id, @development_id, @development_event,
          @notification_kind, @read_at, @created_at, @source_id, @feed_item_id, @link, @urgency_score, @reason_code, @severity)`,
      ).run(row);
    },

    /** The user's own notification, or nothing: another user's id reads as unknown. */
    findOwn(userId: string, id: string): NotificationRow | undefined {
      return db.prepare('SELECT * FROM notifications WHERE id = ? AND user_id = ?').get(id, userId) as
        NotificationRow | undefined;
    },

    page(
      userId: string,
      options: { unreadOnly: boolean; limit: number; offset: number },
    ): { rows: NotificationRow[]; total: number } {
      const where = `user_id = ?${options.unreadOnly ? ' AND read_at IS NULL' : ''}`;
      const total = (db.prepare(`SELECT COUNT(*) AS n FROM notifications WHERE ${where}`).get(userId) as { n: number })
        .n;
      const rows = db
        .prepare(`SELECT * FROM notifications WHERE ${where} ORDER BY created_at DESC, id LIMIT ? OFFSET ?`)
        .all(userId, options.limit, options.offset) as NotificationRow[];
      return { rows, total };
    },

    unreadCount(userId: string): number {
      return (
        db.prepare('SELECT COUNT(*) AS n FROM notifications WHERE user_id = ? AND read_at IS NULL').get(userId) as {
          n: number;
        }
      ).n;
    },

    /** Marks every unread one read; answers how many changed. */
    markAllRead(userId: string, at: string): number {
      return db.prepare('UPDATE notifications SET read_at = ? WHERE user_id = ? AND read_at IS NULL').run(at, userId)
        .changes;
    },

    markRead(id: string, at: string): void {
      db.prepare('UPDATE notifications SET read_at = ? WHERE id = ?').run(at, id);
    },

    remove(id: string): void {
      db.prepare('DELETE FROM notifications WHERE id = ?').run(id);
    },
  };
}
