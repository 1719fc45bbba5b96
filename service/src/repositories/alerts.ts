// The alerts table: a woken decision tied to the development it raised or moved.
import type { DB } from '../db.ts';

export interface AlertRow {
  id: string;
  monitor_id: string;
  decision_id: string | null;
  development_id: string | null;
  created_at: string;
}

export function alertsRepository(db: DB) {
  return {
    /** The alert only when it belongs to the monitor named. */
    find(id: string, monitorId: string): AlertRow | undefined {
      return db.prepare('SELECT * FROM alerts WHERE id = ? AND monitor_id = ?').get(id, monitorId) as
        AlertRow | undefined;
    },

    insert(row: AlertRow): void {
      db.prepare(
        'INSERT INTO alerts (id, monitor_id, decision_id, development_id, created_at) VALUES (@id, @monitor_id, @decision_id, @development_id, @created_at)',
      ).run(row);
    },
  };
}
