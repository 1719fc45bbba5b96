// The tables of the rate limits: failed password sign-ins per account (login_failures) and
// what each client did (client_hits). Rows are addressed by rowid and their values
// together, so releasing a reservation never removes another one.
import type { DB } from '../db.ts';

export interface Reserved {
  rowid: number | bigint;
  at: string;
}

export function loginFailuresRepository(db: DB) {
  return {
    countSince(account: string, since: string): number {
      return (
        db.prepare('SELECT COUNT(*) AS n FROM login_failures WHERE account = ? AND at > ?').get(account, since) as {
          n: number;
        }
      ).n;
    },
    pruneBefore(since: string): void {
      db.prepare('DELETE FROM login_failures WHERE at < ?').run(since);
    },
    add(account: string, at: string): Reserved {
      return {
        rowid: db.prepare('INSERT INTO login_failures (account, at) VALUES (?, ?)').run(account, at).lastInsertRowid,
        at,
      };
    },
    remove(account: string, reserved: Reserved): void {
      db.prepare('DELETE FROM login_failures WHERE rowid = ? AND account = ? AND at = ?').run(
        reserved.rowid,
        account,
        reserved.at,
      );
    },
    clear(account: string): void {
      db.prepare('DELETE FROM login_failures WHERE account = ?').run(account);
    },
  };
}

export function clientHitsRepository(db: DB) {
  return {
    countSince(bucket: string, client: string, since: string): number {
      return (
        db
          .prepare('SELECT COUNT(*) AS n FROM client_hits WHERE bucket = ? AND client = ? AND at > ?')
          .get(bucket, client, since) as { n: number }
      ).n;
    },
    pruneBefore(bucket: string, since: string): void {
      db.prepare('DELETE FROM client_hits WHERE bucket = ? AND at < ?').run(bucket, since);
    },
    pruneAllBefore(since: string): void {
      db.prepare('DELETE FROM client_hits WHERE at < ?').run(since);
    },
    add(bucket: string, client: string, at: string): Reserved {
      return {
        rowid: db.prepare('INSERT INTO client_hits (bucket, client, at) VALUES (?, ?, ?)').run(bucket, client, at)
          .lastInsertRowid,
        at,
      };
    },
    remove(bucket: string, client: string, reserved: Reserved): void {
      db.prepare('DELETE FROM client_hits WHERE rowid = ? AND bucket = ? AND client = ? AND at = ?').run(
        reserved.rowid,
        bucket,
        client,
        reserved.at,
      );
    },
  };
}
