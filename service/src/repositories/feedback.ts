// The feedback table: monitor-quality feedback, one row per distinct report of a user.
import type { DB } from '../db.ts';

export function feedbackRepository(db: DB) {
  return {
    /** The id of the user's earlier report with this fingerprint. */
    findByFingerprint(userId: string, fingerprint: string): string | undefined {
      const row = db
        .prepare('SELECT id FROM feedback WHERE user_id = ? AND fingerprint = ?')
        .get(userId, fingerprint) as { id: string } | undefined;
      return row?.id;
    },

    countSince(userId: string, since: string): number {
      return (
        db.prepare('SELECT COUNT(*) AS n FROM feedback WHERE user_id = ? AND created_at > ?').get(userId, since) as {
          n: number;
        }
      ).n;
    },

    insert(row: {
      id: string;
      userId: string;
      monitorId: string;
      fingerprint: string;
      payload: string;
      createdAt: string;
    }): void {
      db.prepare(
        'INSERT INTO feedback (id, user_id, monitor_id, fingerprint, payload, created_at) VALUES (?, ?, ?, ?, ?, ?)',
      ).run(row.id, row.userId, row.monitorId, row.fingerprint, row.payload, row.createdAt);
    },
  };
}
