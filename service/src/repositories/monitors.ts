// The monitors table: own monitors and the official catalogue, with their creation state.
import type { DB } from '../db.ts';

export interface MonitorRow {
  id: string;
  owner_id: string | null;
  is_official: number;
  topic: string;
  lang: string;
  title: string;
  description: string;
  create_status: 'processing' | 'ready' | 'failed';
  create_step: string;
  create_error: string | null;
  create_hints: string;
  create_started_at: string;
  baseline_status: string;
  baseline_done_at: string | null;
  source_ids: string;
  entities: string;
  keywords: string;
  topic_scope: string;
  judge: string;
  criteria_prompt_default: string;
  push_on_update: number;
  public_report_slug: string | null;
  public_report_generated_at: string | null;
  story: string;
  created_at: string;
  updated_at: string;
}

/** Every column a seeded monitor is written with; a created one starts from `insertProcessing`. */
export type MonitorInsert = Omit<MonitorRow, 'create_error'>;

/** The settings a user changes on an own monitor; each is one JSON or flag column. */
type SettingColumn = 'topic_scope' | 'judge' | 'push_on_update';

export function monitorsRepository(db: DB) {
  return {
    find(id: string): MonitorRow | undefined {
      return db.prepare('SELECT * FROM monitors WHERE id = ?').get(id) as MonitorRow | undefined;
    },

    /** The user's own monitors and subscriptions, the newest first (a subscription counts from when it began). */
    listForUser(userId: string): MonitorRow[] {
      return db
        .prepare(
          `SELECT m.*, COALESCE(s.subscribed_at, m.created_at) AS sort_at FROM monitors m
           LEFT JOIN subscriptions s ON s.monitor_id = m.id AND s.user_id = @user
           WHERE m.owner_id = @user OR s.user_id IS NOT NULL
           ORDER BY sort_at DESC, m.id`,
        )
        .all({ user: userId }) as MonitorRow[];
    },

    /** Ids of every monitor whose output the user receives: own ones and subscriptions. */
    idsForUser(userId: string): string[] {
      const rows = db
        .prepare(
          `SELECT id FROM monitors WHERE owner_id = ?
           UNION SELECT monitor_id AS id FROM subscriptions WHERE user_id = ?`,
        )
        .all(userId, userId) as Array<{ id: string }>;
      return rows.map((row) => row.id);
    },

    /** The monitor whose public report has this slug. */
    findByReportSlug(slug: string): MonitorRow | undefined {
      return db
        .prepare('SELECT * FROM monitors WHERE public_report_slug = ? ORDER BY created_at, id LIMIT 1')
        .get(slug) as MonitorRow | undefined;
    },

    listOfficial(): MonitorRow[] {
      return db
        .prepare('SELECT * FROM monitors WHERE is_official = 1 ORDER BY created_at DESC, id')
        .all() as MonitorRow[];
    },

    countOwned(userId: string): number {
      return (db.prepare('SELECT COUNT(*) AS n FROM monitors WHERE owner_id = ?').get(userId) as { n: number }).n;
    },

    /** Ready monitors whose output reaches at least one person. */
    listReceived(): MonitorRow[] {
      return db
        .prepare(
          `SELECT * FROM monitors m WHERE m.create_status = 'ready' AND (
             (m.is_official = 0 AND m.owner_id IS NOT NULL)
             OR (m.is_official = 1 AND EXISTS (SELECT 1 FROM subscriptions s WHERE s.monitor_id = m.id)))`,
        )
        .all() as MonitorRow[];
    },

    processingIds(): string[] {
      return (
        db.prepare("SELECT id FROM monitors WHERE create_status = 'processing'").all() as Array<{ id: string }>
      ).map((row) => row.id);
    },

    insertProcessing(fields: {
      id: string;
      ownerId: string;
      topic: string;
      lang: string;
      title: string;
      now: string;
    }): void {
      db.prepare(
        `INSERT INTO monitors (id, owner_id, is_official, topic, lang, title, create_status, create_step, create_started_at,
          baseline_status, created_at, updated_at)
         VALUES (?, ?, 0, ?, ?, ?, 'processing', 'understand', ?, 'pending', ?, ?)`,
      ).run(fields.id, fields.ownerId, fields.topic, fields.lang, fields.title, fields.now, fields.now, fields.now);
    },

    insert(row: MonitorInsert): void {
      db.prepare(
        `INSERT INTO monitors (id, owner_id, is_official, topic, lang, title, description, create_status, create_step, create_hints,
          create_started_at, baseline_status, baseline_done_at, source_ids, entities, keywords, topic_scope, judge,
          criteria_prompt_default, push_on_update, public_report_slug, public_report_generated_at, story, created_at, updated_at)
         VALUES (@id, @owner_id, @is_official, @topic, @lang, @title, @description, @create_status, @create_step, @create_hints,
          @create_started_at, @baseline_status, @baseline_done_at, @source_ids, @entities, @keywords, @topic_scope, @judge,
          @criteria_prompt_default, @push_on_update, @public_report_slug, @public_report_generated_at, @story, @created_at, @updated_at)`,
      ).run(row);
    },

    updateSetting(id: string, column: SettingColumn, value: string | number, now: string): void {
      // The column name comes from the closed type above, never from a request.
      const statements: Record<SettingColumn, string> = {
        topic_scope: 'UPDATE monitors SET topic_scope = ?, updated_at = ? WHERE id = ?',
        judge: 'UPDATE monitors SET judge = ?, updated_at = ? WHERE id = ?',
        push_on_update: 'UPDATE monitors SET push_on_update = ?, updated_at = ? WHERE id = ?',
      };
      db.prepare(statements[column]).run(value, now, id);
    },

    remove(id: string): void {
      db.prepare('DELETE FROM monitors WHERE id = ?').run(id);
    },

    // Creation steps ------------------------------------------------------------------

    setStep(id: string, step: string, now: string): void {
      db.prepare('UPDATE monitors SET create_step = ?, updated_at = ? WHERE id = ?').run(step, now, id);
    },

    /** A failed creation; `step` is where it stopped when that moves on with the failure. */
    markFailed(id: string, error: string, now: string, step?: string): void {
      if (step === undefined) {
        db.prepare(`UPDATE monitors SET create_status = 'failed', create_error = ?, updated_at = ? WHERE id = ?`).run(
          error,
          now,
          id,
        );
      } else {
        db.prepare(
          `UPDATE monitors SET create_status = 'failed', create_step = ?, create_error = ?, updated_at = ? WHERE id = ?`,
        ).run(step, error, now, id);
      }
    },

    setUnderstanding(
      id: string,
      fields: { story: string; description: string; entities: string; keywords: string; criteriaPromptDefault: string },
    ): void {
      db.prepare(
        'UPDATE monitors SET story = ?, description = ?, entities = ?, keywords = ?, criteria_prompt_default = ? WHERE id = ?',
      ).run(fields.story, fields.description, fields.entities, fields.keywords, fields.criteriaPromptDefault, id);
    },

    setSources(id: string, sourceIds: string, hints: string): void {
      db.prepare('UPDATE monitors SET source_ids = ?, create_hints = ? WHERE id = ?').run(sourceIds, hints, id);
    },

    markReady(id: string, baseline: string, baselineDoneAt: string, now: string): void {
      db.prepare(
        `UPDATE monitors SET create_status = 'ready', create_step = 'done', baseline_status = ?, baseline_done_at = ?, updated_at = ? WHERE id = ?`,
      ).run(baseline, baselineDoneAt, now, id);
    },

    /** Baselines still "limited" whose catch-up time has passed become complete. */
    completeBaselines(now: string): void {
      db.prepare(
        "UPDATE monitors SET baseline_status = 'complete' WHERE baseline_status = 'limited' AND baseline_done_at <= ?",
      ).run(now);
    },
  };
}
