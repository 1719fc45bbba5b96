import { QueryClient, QueryClientProvider, onlineManager } from '@tanstack/react-query';
import { useEffect, useState, type ReactNode } from 'react';
import { ApiError, connectivityStore } from '@/api';
import { useSession } from '@/session';
import { isKeptKey, keptAnswers, type KeptAnswers } from './keptAnswers';
import './scheduler';

// "Online" means the service answers, not that the machine has a network: a
// request that got no answer holds the loads back until one gets an answer.
onlineManager.setEventListener((setOnline) =>
  connectivityStore.subscribe((state, previous) => {
    if (state.reachable !== previous.reachable) setOnline(state.reachable);
  }),
);

/** A load that found the service gone waits for it (the screen keeps what it shows), a few times at most. */
function waitsForService(failureCount: number, error: unknown): boolean {
  return failureCount < 3 && error instanceof ApiError && error.status === 0 && !connectivityStore.getState().reachable;
}

/**
 * The loading rules every signed-in screen shares. A failure shows at once
 * (the screens say what failed and offer their own way to try again), and an
 * answer is stale as soon as it arrives, so a screen opened again asks afresh.
 * Answers stay cached for the library's default time: a query dropped at once
 * could be collected between a screen's render and its mount on a busy
 * machine, leaving that screen waiting for an answer nobody asks for.
 *
 * The one exception to "no retries" is a service that cannot be reached: the
 * load then pauses until it answers again, so a screen keeps its (kept)
 * answer instead of turning into an error. The first try always runs, so a
 * kept answer is read even while the service is away; writes are never held,
 * the service client refuses them at once.
 */
export function createQueryClient(kept?: Pick<KeptAnswers, 'persisterFn'>): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        retry: waitsForService,
        retryDelay: 0,
        networkMode: 'offlineFirst',
        refetchOnWindowFocus: false,
        refetchOnReconnect: false,
        ...(kept ? { persister: kept.persisterFn } : {}),
      },
      mutations: { networkMode: 'always' },
    },
  });
}

/**
 * When the service answers again, what the screens show is asked afresh.
 * Only the kept kinds: an editor's record asked again would refill a form
 * the user is still writing.
 */
function refreshOnReturn(client: QueryClient): () => void {
  return connectivityStore.subscribe((state, previous) => {
    if (state.reachable && !previous.reachable) {
      void client.refetchQueries({ type: 'active', predicate: (query) => isKeptKey(query.queryKey) });
    }
  });
}

/**
 * One client per signed-in frame: signing out drops every answer with the
 * frame. Inside it, the account's kept answers are put in the cache before
 * the first screen renders, so the screens show them at once while they ask
 * afresh.
 */
export function QueryProvider({ children, client }: { children: ReactNode; client?: QueryClient }) {
  const userId = useSession((state) => state.user?.id ?? null);
  const [setup] = useState(() => {
    const kept = !client && userId && typeof indexedDB !== 'undefined' ? keptAnswers(userId) : null;
    return { kept, client: client ?? createQueryClient(kept ?? undefined) };
  });
  const [restored, setRestored] = useState(setup.kept === null);

  useEffect(() => {
    const { kept, client: own } = setup;
    const stopRefresh = refreshOnReturn(own);
    if (!kept) return stopRefresh;
    let stopFollow = () => {};
    let current = true;
    void kept.restore(own).then(() => {
      if (!current) return;
      stopFollow = kept.follow(own);
      setRestored(true);
    });
    return () => {
      current = false;
      stopRefresh();
      stopFollow();
    };
  }, [setup]);

  return <QueryClientProvider client={setup.client}>{restored ? children : null}</QueryClientProvider>;
}
