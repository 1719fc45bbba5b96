// The subscriptions table: who receives which official monitor, muted or not.
import type { DB } from '../db.ts';

export interface SubscriptionRow {
  user_id: string;
  monitor_id: string;
  subscribed_at: string;
  muted: number;
  push_on_update: number;
}

export function subscriptionsRepository(db: DB) {
  return {
    find(userId: string, monitorId: string): SubscriptionRow | undefined {
      return db.prepare('SELECT * FROM subscriptions WHERE user_id = ? AND monitor_id = ?').get(userId, monitorId) as
        SubscriptionRow | undefined;
    },

    /** Subscribes unless already subscribed, which keeps the earlier start and settings. */
    add(
      userId: string,
      monitorId: string,
      at: string,
      options: { muted?: boolean; pushOnUpdate?: boolean } = {},
    ): void {
      db.prepare(
        'INSERT OR IGNORE INTO subscriptions (user_id, monitor_id, subscribed_at, muted, push_on_update) VALUES (?, ?, ?, ?, ?)',
      ).run(userId, monitorId, at, options.muted ? 1 : 0, options.pushOnUpdate ? 1 : 0);
    },

    setMuted(userId: string, monitorId: string, muted: boolean): void {
      db.prepare('UPDATE subscriptions SET muted = ? WHERE user_id = ? AND monitor_id = ?').run(
        muted ? 1 : 0,
        userId,
        monitorId,
      );
    },

    setPushOnUpdate(userId: string, monitorId: string, push: boolean): void {
      db.prepare('UPDATE subscriptions SET push_on_update = ? WHERE user_id = ? AND monitor_id = ?').run(
        push ? 1 : 0,
        userId,
        monitorId,
      );
    },

    /** Answers false when there was no such subscription. */
    remove(userId: string, monitorId: string): boolean {
      return (
        db.prepare('DELETE FROM subscriptions WHERE user_id = ? AND monitor_id = ?').run(userId, monitorId).changes > 0
      );
    },

    /** Who hears about a monitor's alerts: unmuted subscribers, and for updates only those who asked. */
    recipients(monitorId: string, updatesOnly: boolean): string[] {
      const rows = db
        .prepare(
          `SELECT user_id FROM subscriptions WHERE monitor_id = ? AND muted = 0${updatesOnly ? ' AND push_on_update = 1' : ''}`,
        )
        .all(monitorId) as Array<{ user_id: string }>;
      return rows.map((row) => row.user_id);
    },
  };
}
