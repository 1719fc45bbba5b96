// What can no longer be used, dropped when the service starts: expired tokens and a day's
// worth of stale codes and rate-limit records.
import type { Repositories } from './index.ts';

export function pruneExpired(repos: Repositories, now: Date = new Date()): void {
  const dayAgo = new Date(now.getTime() - 24 * 3600_000).toISOString();
  repos.tokens.removeExpired(now.toISOString());
  repos.codes.removeCreatedBefore(dayAgo);
  repos.impersonationCodes.removeExpiredBefore(dayAgo);
  repos.loginFailures.pruneBefore(dayAgo);
  repos.clientHits.pruneAllBefore(dayAgo);
}
