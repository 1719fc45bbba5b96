// The tokens table: session tokens, stored only as their hash.
import type { DB } from '../db.ts';

export interface TokenOwner {
  userId: string;
  tokenKind: string;
  tokenExpiresAt: string;
}

export function tokensRepository(db: DB) {
  return {
    /** Whose token this is, while it has not expired. */
    findLive(hash: string, now: string): TokenOwner | undefined {
      return db
        .prepare(
          'SELECT user_id AS userId, kind AS tokenKind, expires_at AS tokenExpiresAt FROM tokens WHERE hash = ? AND expires_at > ?',
        )
        .get(hash, now) as TokenOwner | undefined;
    },

    insert(row: { hash: string; userId: string; kind: string; createdAt: string; expiresAt: string }): void {
      db.prepare('INSERT INTO tokens (hash, user_id, kind, created_at, expires_at) VALUES (?, ?, ?, ?, ?)').run(
        row.hash,
        row.userId,
        row.kind,
        row.createdAt,
        row.expiresAt,
      );
    },

    removeExpired(now: string): void {
      db.prepare('DELETE FROM tokens WHERE expires_at <= ?').run(now);
    },

    /** Every token of the user but the one kept (none when `exceptHash` is absent). */
    removeAllOf(userId: string, exceptHash?: string): void {
      db.prepare('DELETE FROM tokens WHERE user_id = ? AND hash IS NOT ?').run(userId, exceptHash ?? null);
    },
  };
}
