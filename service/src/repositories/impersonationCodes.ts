// The impersonation_codes table: one-time codes that open a session as another user.
import type { DB } from '../db.ts';

export function impersonationCodesRepository(db: DB) {
  return {
    insert(row: { hash: string; userId: string; createdAt: string; expiresAt: string }): void {
      db.prepare('INSERT INTO impersonation_codes (hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)').run(
        row.hash,
        row.userId,
        row.createdAt,
        row.expiresAt,
      );
    },

    removeExpiredBefore(before: string): void {
      db.prepare('DELETE FROM impersonation_codes WHERE expires_at < ?').run(before);
    },

    /**
     * Spends a live code and answers its user, or nothing when the code is unknown, spent or
     * expired. The spending update is the check, so two exchanges of one code cannot both pass.
     */
    use(hash: string, now: string): string | undefined {
      const result = db
        .prepare('UPDATE impersonation_codes SET used_at = ? WHERE hash = ? AND used_at IS NULL AND expires_at > ?')
        .run(now, hash, now);
      if (result.changes !== 1) return undefined;
      return (db.prepare('SELECT user_id FROM impersonation_codes WHERE hash = ?').get(hash) as { user_id: string })
        .user_id;
    },
  };
}
