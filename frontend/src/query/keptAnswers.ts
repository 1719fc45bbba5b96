import { experimental_createQueryPersister } from '@tanstack/query-persist-client-core';
import type { Query, QueryClient, QueryKey } from '@tanstack/react-query';
import { keptAnswersDatabase, sessionStore } from '@/session';
import { keptAnswerStorage } from './keptStorage';

/** How long a kept answer may be shown: a client opened after a holiday still shows what was there. */
const KEPT_MAX_AGE_MS = 30 * 24 * 60 * 60 * 1000;
/** Raised when the form of a kept answer changes, so that an older form is never read. */
const FORM = '1';

/**
 * The answers a screen reads on entry and may show offline: home, the
 * monitor list, an opened monitor's record, brief and developments, the
 * notification list and the notifications opened. Editors, pickers and
 * polled progress are asked afresh: a form filled from an old answer would
 * mislead more than a wait.
 */
export function isKeptKey(key: QueryKey): boolean {
  const [area, second, third] = key;
  if (area === 'home') return true;
  if (area === 'notifications') return second === 'list' || second === 'detail';
  if (area !== 'monitors') return false;
  if (second === 'list') return true;
  return (
    typeof second === 'string' &&
    second !== 'official' &&
    (third === 'detail' || third === 'developments' || third === 'brief')
  );
}

const kept = { predicate: (query: Query) => isKeptKey(query.queryKey) };

export interface KeptAnswers {
  /** The persister of every query of the account's client. */
  persisterFn: ReturnType<typeof experimental_createQueryPersister<string>>['persisterFn'];
  /** Fills the client with the kept answers, each with the time it was loaded. */
  restore(client: QueryClient): Promise<void>;
  /** Keeps every answer a kept query takes, fetched or written by a screen (reads, live events). Answers the unsubscribe. */
  follow(client: QueryClient): () => void;
}

/** One account's kept answers; nothing is written once that account has left the session. */
export function keptAnswers(userId: string): KeptAnswers {
  const storage = keptAnswerStorage(keptAnswersDatabase(userId), () => sessionStore.getState().user?.id === userId);
  const options = { prefix: 'q', buster: FORM, maxAge: KEPT_MAX_AGE_MS, filters: kept };
  // The library's persister writes a fetched answer one scheduler step after
  // the fetch, which with our same-task scheduler is before the query holds
  // it, so it would keep a pending state. It only reads here; every answer a
  // kept query takes, fetched or written by a screen, is kept from the
  // cache's own events, where the query already holds it.
  const reading = experimental_createQueryPersister<string>({
    ...options,
    storage: { ...storage, setItem: async () => {} },
  });
  const writing = experimental_createQueryPersister<string>({ ...options, storage });
  return {
    persisterFn: reading.persisterFn,
    async restore(client) {
      try {
        await reading.restoreQueries(client);
      } catch (error) {
        console.warn('[query] the kept answers could not be read', error);
      }
    },
    follow(client) {
      return client.getQueryCache().subscribe((event) => {
        if (event.type !== 'updated' || event.action.type !== 'success') return;
        if (!isKeptKey(event.query.queryKey)) return;
        writing.persistQuery(event.query).catch((error: unknown) => {
          console.warn('[query] an answer could not be kept', error);
        });
      });
    },
  };
}
