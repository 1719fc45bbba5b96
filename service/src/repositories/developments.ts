// The developments table: what a monitor's alerts are about, with their updates and evidence.
import type { DB } from '../db.ts';

export interface DevelopmentRow {
  id: string;
  monitor_id: string;
  title: string;
  summary: string | null;
  timeline_at: string | null;
  occurred_at: string | null;
  last_meaningful_at: string | null;
  created_at: string;
  lifecycle_stage: string | null;
  updates: string;
  evidence_item_ids: string;
  primary_evidence_item_id: string | null;
  primary_source_id: string | null;
}

/** A development that moved in a window: it has a moment it last moved. */
export interface MovedDevelopment {
  id: string;
  title: string;
  summary: string | null;
  last_meaningful_at: string;
  created_at: string;
}

// Closed set of orders; the sort a request asks for picks one of these, never text of its own.
const ORDERS = { updated: 'last_meaningful_at DESC', timeline: 'timeline_at DESC' } as const;

function placeholders(ids: string[]): string {
  return ids.length > 0 ? ids.map(() => '?').join(',') : 'NULL';
}

export function developmentsRepository(db: DB) {
  return {
    find(id: string): DevelopmentRow | undefined {
      return db.prepare('SELECT * FROM developments WHERE id = ?').get(id) as DevelopmentRow | undefined;
    },

    /** Developments that moved after `from`. */
    page(
      monitorId: string,
      from: string,
      sort: keyof typeof ORDERS,
      limit: number,
      offset: number,
    ): { rows: DevelopmentRow[]; total: number } {
      const total = (
        db
          .prepare('SELECT COUNT(*) AS n FROM developments WHERE monitor_id = ? AND last_meaningful_at > ?')
          .get(monitorId, from) as { n: number }
      ).n;
      const rows = db
        .prepare(
          `SELECT * FROM developments WHERE monitor_id = ? AND last_meaningful_at > ? ORDER BY ${ORDERS[sort]}, id LIMIT ? OFFSET ?`,
        )
        .all(monitorId, from, limit, offset) as DevelopmentRow[];
      return { rows, total };
    },

    /** What moved after `from` on any of the monitors, the latest first, with its monitor's title. */
    recentAcross(
      monitorIds: string[],
      from: string,
      limit: number,
    ): { rows: Array<DevelopmentRow & { monitor_title: string }>; total: number } {
      const where = `d.monitor_id IN (${placeholders(monitorIds)}) AND d.last_meaningful_at > ?`;
      const total = (
        db.prepare(`SELECT COUNT(*) AS n FROM developments d WHERE ${where}`).get(...monitorIds, from) as { n: number }
      ).n;
      const rows = db
        .prepare(
          `SELECT d.*, m.title AS monitor_title FROM developments d JOIN monitors m ON m.id = d.monitor_id
           WHERE ${where} ORDER BY d.last_meaningful_at DESC, d.id LIMIT ?`,
        )
        .all(...monitorIds, from, limit) as Array<DevelopmentRow & { monitor_title: string }>;
      return { rows, total };
    },

    count(monitorId: string): number {
      return (db.prepare('SELECT COUNT(*) AS n FROM developments WHERE monitor_id = ?').get(monitorId) as { n: number })
        .n;
    },

    countCreatedBetween(monitorId: string, after: string, until: string): number {
      return (
        db
          .prepare('SELECT COUNT(*) AS n FROM developments WHERE monitor_id = ? AND created_at > ? AND created_at <= ?')
          .get(monitorId, after, until) as {
          n: number;
        }
      ).n;
    },

    /** Developments that moved in (after, until], the latest first. */
    movedBetween(monitorId: string, after: string, until: string): MovedDevelopment[] {
      return db
        .prepare(
          `SELECT id, title, summary, last_meaningful_at, created_at FROM developments
           WHERE monitor_id = ? AND last_meaningful_at > ? AND last_meaningful_at <= ? ORDER BY last_meaningful_at DESC`,
        )
        .all(monitorId, after, until) as MovedDevelopment[];
    },

    /** The development whose evidence already holds an item of this cluster. */
    findByCluster(monitorId: string, clusterId: string): DevelopmentRow | undefined {
      return db
        .prepare(
          `SELECT d.* FROM developments d WHERE d.monitor_id = ? AND EXISTS (
             SELECT 1 FROM json_each(d.evidence_item_ids) e JOIN feed_items f ON f.id = e.value WHERE f.cluster_id = ?)
           LIMIT 1`,
        )
        .get(monitorId, clusterId) as DevelopmentRow | undefined;
    },

    /** Records an update; the development reaches its outcome once it has `outcomeAfter` updates. */
    addUpdate(
      id: string,
      fields: { updates: unknown[]; evidenceItemIds: string[]; at: string },
      outcomeAfter: number,
    ): void {
      db.prepare(
        `UPDATE developments SET updates = ?, evidence_item_ids = ?, last_meaningful_at = ?,
           lifecycle_stage = CASE WHEN json_array_length(?) >= ? THEN 'outcome' ELSE 'steady' END WHERE id = ?`,
      ).run(
        JSON.stringify(fields.updates),
        JSON.stringify(fields.evidenceItemIds),
        fields.at,
        JSON.stringify(fields.updates),
        outcomeAfter,
        id,
      );
    },

    insert(row: DevelopmentRow): void {
      db.prepare(
        `INSERT INTO developments (id, monitor_id, title, summary, timeline_at, occurred_at, last_meaningful_at, created_at,
          lifecycle_stage, updates, evidence_item_ids, primary_evidence_item_id, primary_source_id)
         VALUES (@id, @monitor_id, @title, @summary, @timeline_at, @occurred_at, @last_meaningful_at, @created_at,
          @lifecycle_stage, @updates, @evidence_item_ids, @primary_evidence_item_id, @primary_source_id)`,
      ).run(row);
    },
  };
}
