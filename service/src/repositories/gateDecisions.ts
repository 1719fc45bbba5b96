// The gate_decisions table: the gate's verdict on every arriving item, with its stages.
import type { DB } from '../db.ts';

export interface DecisionRow {
  id: string;
  monitor_id: string;
  feed_item_id: string | null;
  alert_id: string | null;
  created_at: string;
  item_title: string | null;
  summary_reason: string | null;
  final_action: string;
  source_id: string | null;
  stages: string;
  llm: string | null;
}

export type GateAction = 'wake' | 'drop';

function placeholders(ids: readonly string[]): string {
  return ids.length > 0 ? ids.map(() => '?').join(',') : 'NULL';
}

export function gateDecisionsRepository(db: DB) {
  return {
    find(id: string, monitorId: string): DecisionRow | undefined {
      return db.prepare('SELECT * FROM gate_decisions WHERE id = ? AND monitor_id = ?').get(id, monitorId) as
        DecisionRow | undefined;
    },

    page(
      monitorId: string,
      from: string,
      actions: readonly GateAction[],
      limit: number,
      offset: number,
    ): { rows: DecisionRow[]; total: number } {
      const where = `monitor_id = ? AND created_at > ? AND final_action IN (${placeholders(actions)})`;
      const total = (
        db.prepare(`SELECT COUNT(*) AS n FROM gate_decisions WHERE ${where}`).get(monitorId, from, ...actions) as {
          n: number;
        }
      ).n;
      const rows = db
        .prepare(`SELECT * FROM gate_decisions WHERE ${where} ORDER BY created_at DESC, id LIMIT ? OFFSET ?`)
        .all(monitorId, from, ...actions, limit, offset) as DecisionRow[];
      return { rows, total };
    },

    /** The latest decisions over several monitors. */
    latestAcross(monitorIds: string[], limit: number): DecisionRow[] {
      return db
        .prepare(
          `SELECT * FROM gate_decisions WHERE monitor_id IN (${placeholders(monitorIds)}) ORDER BY created_at DESC LIMIT ?`,
        )
        .all(...monitorIds, limit) as DecisionRow[];
    },

    countsAcross(monitorIds: string[], from: string): { total: number; dropped: number; woken: number } {
      return db
        .prepare(
          `SELECT COUNT(*) AS total, COALESCE(SUM(final_action = 'drop'), 0) AS dropped, COALESCE(SUM(final_action = 'wake'), 0) AS woken
           FROM gate_decisions WHERE monitor_id IN (${placeholders(monitorIds)}) AND created_at > ?`,
        )
        .get(...monitorIds, from) as { total: number; dropped: number; woken: number };
    },

    insert(row: DecisionRow): void {
      db.prepare(
        `INSERT INTO gate_decisions (id, monitor_id, feed_item_id, alert_id, created_at, item_title, summary_reason, final_action, source_id, stages, llm)
         VALUES (@id, @monitor_id, @feed_item_id, @alert_id, @created_at, @item_title, @summary_reason, @final_action, @source_id, @stages, @llm)`,
      ).run(row);
    },
  };
}
