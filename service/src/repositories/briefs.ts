// The briefs table: the latest weekly brief of each monitor.
import type { DB } from '../db.ts';

export interface BriefRow {
  monitor_id: string;
  run_id: string;
  completed_at: string;
  change_type: string;
  key_changes: string;
  period_key: string;
  window_label: string;
  paragraphs: string;
  last_activity_at: string | null;
}

export function briefsRepository(db: DB) {
  return {
    find(monitorId: string): BriefRow | undefined {
      return db.prepare('SELECT * FROM briefs WHERE monitor_id = ?').get(monitorId) as BriefRow | undefined;
    },

    /** Replaces the monitor's brief with a new run. */
    save(row: BriefRow): void {
      db.prepare(
        `INSERT INTO briefs (monitor_id, run_id, completed_at, change_type, key_changes, period_key, window_label, paragraphs, last_activity_at)
         VALUES (@monitor_id, @run_id, @completed_at, @change_type, @key_changes, @period_key, @window_label, @paragraphs, @last_activity_at)
         ON CONFLICT(monitor_id) DO UPDATE SET run_id = excluded.run_id, completed_at = excluded.completed_at,
           change_type = excluded.change_type, key_changes = excluded.key_changes, period_key = excluded.period_key,
           window_label = excluded.window_label, paragraphs = excluded.paragraphs, last_activity_at = excluded.last_activity_at`,
      ).run(row);
    },
  };
}
