// What can no longer be used, dropped when the service starts: expired tokens and a day's
// worth of stale codes and rate-limit records.
import type { DB } from '../db.ts';
import { clientHitsRepository, loginFailuresRepository } from './attempts.ts';
import { codesRepository } from './codes.ts';
import { impersonationCodesRepository } from './impersonationCodes.ts';
import { tokensRepository } from './tokens.ts';

export function pruneExpired(db: DB, now: Date = new Date()): void {
  const dayAgo = new Date(now.getTime() - 24 * 3600_000).toISOString();
  tokensRepository(db).removeExpired(now.toISOString());
  codesRepository(db).removeCreatedBefore(dayAgo);
  impersonationCodesRepository(db).removeExpiredBefore(dayAgo);
  loginFailuresRepository(db).pruneBefore(dayAgo);
  clientHitsRepository(db).pruneAllBefore(dayAgo);
}
