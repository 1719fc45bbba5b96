// The codes table: verification codes by purpose and address, stored only as their hash.
import type { DB } from '../db.ts';

export interface LiveCode {
  id: number;
  code_hash: string;
  attempts: number;
}

export function codesRepository(db: DB) {
  return {
    /** When the last code for this purpose and address was asked for. */
    lastCreatedAt(purpose: string, target: string): string | undefined {
      const row = db
        .prepare('SELECT created_at FROM codes WHERE purpose = ? AND target = ? ORDER BY id DESC LIMIT 1')
        .get(purpose, target) as { created_at: string } | undefined;
      return row?.created_at;
    },

    countSince(purpose: string, target: string, since: string): number {
      return (
        db
          .prepare('SELECT COUNT(*) AS n FROM codes WHERE purpose = ? AND target = ? AND created_at > ?')
          .get(purpose, target, since) as { n: number }
      ).n;
    },

    /** Spends every earlier code for the address and records the new one (already spent when nothing was sent). */
    replace(row: {
      purpose: string;
      target: string;
      codeHash: string;
      createdAt: string;
      expiresAt: string;
      consumed: boolean;
    }): void {
      db.prepare('UPDATE codes SET consumed = 1 WHERE purpose = ? AND target = ? AND consumed = 0').run(
        row.purpose,
        row.target,
      );
      db.prepare(
        'INSERT INTO codes (purpose, target, code_hash, created_at, expires_at, consumed) VALUES (?, ?, ?, ?, ?, ?)',
      ).run(row.purpose, row.target, row.codeHash, row.createdAt, row.expiresAt, row.consumed ? 1 : 0);
    },

    /** The newest code for the address that is neither spent nor expired. */
    findLive(purpose: string, target: string, now: string): LiveCode | undefined {
      return db
        .prepare(
          `SELECT id, code_hash, attempts FROM codes WHERE purpose = ? AND target = ? AND consumed = 0 AND expires_at > ?
           ORDER BY id DESC LIMIT 1`,
        )
        .get(purpose, target, now) as LiveCode | undefined;
    },

    recordWrongGuess(id: number, attempts: number, spent: boolean): void {
      db.prepare('UPDATE codes SET attempts = ?, consumed = ? WHERE id = ?').run(attempts, spent ? 1 : 0, id);
    },

    removeCreatedBefore(before: string): void {
      db.prepare('DELETE FROM codes WHERE created_at < ?').run(before);
    },

    consume(id: number): void {
      db.prepare('UPDATE codes SET consumed = 1 WHERE id = ?').run(id);
    },
  };
}
