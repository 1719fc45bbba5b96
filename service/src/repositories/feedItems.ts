// The feed_items table: every item that arrived for a monitor, matched or not, and its cluster.
import type { DB } from '../db.ts';

export interface FeedItemRow {
  id: string;
  monitor_id: string;
  source_id: string;
  title: string;
  summary: string | null;
  title_en: string | null;
  summary_en: string | null;
  title_zh: string | null;
  summary_zh: string | null;
  published_at: string | null;
  link: string | null;
  relevance_score: number | null;
  cluster_id: string | null;
  content_role: string | null;
  matched: number;
  created_at: string;
}

/** The texts of a recent item that a re-report repeats; arriving items always carry both languages. */
export interface RecentItem {
  id: string;
  title_en: string;
  summary_en: string;
  title_zh: string;
  summary_zh: string;
  cluster_id: string | null;
}

export function feedItemsRepository(db: DB) {
  return {
    find(id: string): FeedItemRow | undefined {
      return db.prepare('SELECT * FROM feed_items WHERE id = ?').get(id) as FeedItemRow | undefined;
    },

    /** Matched items that arrived after `from`, the newest first. */
    pageMatched(
      monitorId: string,
      from: string,
      limit: number,
      offset: number,
    ): { rows: FeedItemRow[]; total: number } {
      const total = (
        db
          .prepare('SELECT COUNT(*) AS n FROM feed_items WHERE monitor_id = ? AND matched = 1 AND created_at > ?')
          .get(monitorId, from) as { n: number }
      ).n;
      const rows = db
        .prepare(
          'SELECT * FROM feed_items WHERE monitor_id = ? AND matched = 1 AND created_at > ? ORDER BY created_at DESC, id LIMIT ? OFFSET ?',
        )
        .all(monitorId, from, limit, offset) as FeedItemRow[];
      return { rows, total };
    },

    /** A cluster's items, the latest published first. */
    inCluster(monitorId: string, clusterId: string, limit: number): FeedItemRow[] {
      return db
        .prepare(
          'SELECT * FROM feed_items WHERE monitor_id = ? AND cluster_id = ? ORDER BY published_at DESC, id LIMIT ?',
        )
        .all(monitorId, clusterId, limit) as FeedItemRow[];
    },

    clusterExists(monitorId: string, clusterId: string): boolean {
      return (
        db
          .prepare('SELECT 1 FROM feed_items WHERE monitor_id = ? AND cluster_id = ? LIMIT 1')
          .get(monitorId, clusterId) !== undefined
      );
    },

    clusterCounts(monitorId: string, clusterId: string): { items: number; sources: number } {
      return db
        .prepare(
          'SELECT COUNT(*) AS items, COUNT(DISTINCT source_id) AS sources FROM feed_items WHERE monitor_id = ? AND cluster_id = ?',
        )
        .get(monitorId, clusterId) as { items: number; sources: number };
    },

    /** The sources of the given items, in the order the items arrived. */
    sourceIdsOf(ids: string[]): string[] {
      if (ids.length === 0) return [];
      const rows = db
        .prepare(`SELECT source_id FROM feed_items WHERE id IN (${ids.map(() => '?').join(',')}) ORDER BY created_at`)
        .all(...ids) as Array<{ source_id: string }>;
      return rows.map((row) => row.source_id);
    },

    /** Up to five matched items that arrived in (from, to], the newest first. */
    recentMatched(monitorId: string, from: string, to: string): RecentItem[] {
      return db
        .prepare(
          `SELECT id, title_en, summary_en, title_zh, summary_zh, cluster_id FROM feed_items
           WHERE monitor_id = ? AND matched = 1 AND created_at > ? AND created_at <= ? ORDER BY created_at DESC LIMIT 5`,
        )
        .all(monitorId, from, to) as RecentItem[];
    },

    setCluster(id: string, clusterId: string): void {
      db.prepare('UPDATE feed_items SET cluster_id = ? WHERE id = ?').run(clusterId, id);
    },

    insert(row: FeedItemRow): void {
      db.prepare(
        `INSERT INTO feed_items (id, monitor_id, source_id, title, summary, title_en, summary_en, title_zh, summary_zh,
          published_at, link, relevance_score, cluster_id, content_role, matched, created_at)
         VALUES (@id, @monitor_id, @source_id, @title, @summary, @title_en, @summary_en, @title_zh, @summary_zh,
          @published_at, @link, @relevance_score, @cluster_id, @content_role, @matched, @created_at)`,
      ).run(row);
    },

    /**
     * What a monitor's card shows of its activity: matched items and wakes of the last day,
     * developments of the last three days, and when its last item arrived.
     */
    activity(
      monitorId: string,
      since24: string,
      since72: string,
    ): { matched24: number; wakes24: number; devs72: number; lastActivity: string | null } {
      return db
        .prepare(
          `SELECT
             (SELECT COUNT(*) FROM feed_items WHERE monitor_id = @id AND matched = 1 AND created_at > @since24) AS matched24,
             (SELECT COUNT(*) FROM gate_decisions WHERE monitor_id = @id AND final_action = 'wake' AND created_at > @since24) AS wakes24,
             (SELECT COUNT(*) FROM developments WHERE monitor_id = @id AND last_meaningful_at > @since72) AS devs72,
             (SELECT MAX(created_at) FROM feed_items WHERE monitor_id = @id) AS lastActivity`,
        )
        .get({ id: monitorId, since24, since72 }) as {
        matched24: number;
        wakes24: number;
        devs72: number;
        lastActivity: string | null;
      };
    },
  };
}
