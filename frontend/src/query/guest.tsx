import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import type { MutationObserver as MutationObserverType, QueryClient } from '@tanstack/react-query';
import { onFirstInteraction } from '@/kit';

// The signed-out screens (sign-in, registration, password reset, the support
// tools' impersonation) write through mutations as every other screen does,
// but read nothing. Their download is the first a user waits for, so they
// draw without the query library: its chunk is fetched with the person's
// first action on the page (a field can only be filled after one), so it is
// here before the form can be sent. Loaded in idle time instead, it was
// fetched while the first screen's fonts and images still loaded, part of
// the same download. A submission made before it arrived waits for it and is
// sent once, when it is here. `useMutation` needs its client at render time,
// so these screens observe their mutation through the library's own
// `MutationObserver` once it is here.

type GuestRuntime = typeof import('./guestRuntime');
interface GuestClient {
  client: QueryClient;
  MutationObserver: GuestRuntime['MutationObserver'];
}

let runtime: Promise<GuestRuntime> | null = null;
let loadedRuntime: GuestRuntime | null = null;

/** The query library's signed-out part; a failed load is tried again by the next caller. */
export function loadGuestRuntime(): Promise<GuestRuntime> {
  runtime ??= import('./guestRuntime').then(
    (loaded) => (loadedRuntime = loaded),
    (failure: unknown) => {
      runtime = null;
      throw failure;
    },
  );
  return runtime;
}

function makeClient(loaded: GuestRuntime): GuestClient {
  return { client: loaded.createGuestClient(), MutationObserver: loaded.MutationObserver };
}

/** One client per signed-out screen, made when the library is here. */
class GuestClientSource {
  current: GuestClient | null = null;
  private pending: Promise<GuestClient> | null = null;
  private readonly arrivals = new Set<() => void>();

  constructor() {
    // A screen opened after the library came (registration after sign-in) has its client at once.
    if (loadedRuntime) this.current = makeClient(loadedRuntime);
  }

  get(): Promise<GuestClient> {
    if (this.current) return Promise.resolve(this.current);
    this.pending ??= loadGuestRuntime().then(
      (loaded) => {
        const made = makeClient(loaded);
        this.current = made;
        for (const arrived of this.arrivals) arrived();
        return made;
      },
      (failure: unknown) => {
        this.pending = null;
        throw failure;
      },
    );
    return this.pending;
  }

  /** Calls `arrived` when the client is made, whoever asked for it. */
  onArrival(arrived: () => void): () => void {
    this.arrivals.add(arrived);
    return () => this.arrivals.delete(arrived);
  }
}

const GuestClientContext = createContext<GuestClientSource | null>(null);

export function GuestQueryProvider({ children }: { children: ReactNode }) {
  const [source] = useState(() => new GuestClientSource());
  // A failed load here is not yet anyone's failure: a submission loads again and reports it.
  useEffect(() => onFirstInteraction(() => void source.get().catch(() => {})), [source]);
  return <GuestClientContext.Provider value={source}>{children}</GuestClientContext.Provider>;
}

export interface GuestMutateCallbacks<TData> {
  onSuccess?: (data: TData) => void;
  onError?: (failure: Error) => void;
}

/** What the signed-out screens use of `useMutation`'s result. */
export interface GuestMutation<TData, TVariables> {
  mutate: (variables: TVariables, callbacks?: GuestMutateCallbacks<TData>) => void;
  isPending: boolean;
  reset: () => void;
}

interface Waiting<TData, TVariables> {
  variables: TVariables;
  callbacks?: GuestMutateCallbacks<TData>;
}

const idle = { isPending: false };

function observe<TData, TVariables>(
  { client, MutationObserver }: GuestClient,
  mutationFn: (variables: TVariables) => Promise<TData>,
): MutationObserverType<TData, Error, TVariables> {
  return new MutationObserver<TData, Error, TVariables>(client, { mutationFn });
}

/**
 * `useMutation` for the signed-out screens: the same observer, the same
 * rules (a `mutate` call's callbacks reach only the latest submission of a
 * screen still shown), usable before the library has arrived.
 */
export function useGuestMutation<TData, TVariables>(
  mutationFn: (variables: TVariables) => Promise<TData>,
): GuestMutation<TData, TVariables> {
  const source = useContext(GuestClientContext);
  if (!source) throw new Error('useGuestMutation: no GuestQueryProvider above the screen');
  const [observer, setObserver] = useState(() => (source.current ? observe(source.current, mutationFn) : null));
  // As `useMutation` does: the observer runs the latest render's function.
  useEffect(() => {
    observer?.setOptions({ mutationFn });
  });
  // `mutate` reads the observer here, so that one kept by a callback made earlier (a third party's) still sends.
  const currentObserver = useRef(observer);
  useEffect(() => {
    currentObserver.current = observer;
  }, [observer]);
  const waiting = useRef<Waiting<TData, TVariables> | null>(null);
  // Submissions a `reset` let go of while they waited: still sent, their answers reach no one.
  const detached = useRef<TVariables[]>([]);
  const [isWaiting, setWaiting] = useState(false);

  // A steady subscription: an observer left without listeners stops following its mutation.
  const subscribe = useCallback(
    (onChange: () => void) => (observer ? observer.subscribe(onChange) : () => {}),
    [observer],
  );
  const result = useSyncExternalStore(subscribe, () => observer?.getCurrentResult() ?? idle);

  // The screen takes the client when it is made: on the first action on the
  // page, or at once for a submission that found it missing.
  useEffect(() => {
    if (observer) return;
    let mounted = true;
    const take = () => {
      if (mounted && source.current) setObserver(observe(source.current, mutationFn));
    };
    const stop = source.onArrival(take);
    if (source.current) void Promise.resolve().then(take);
    if (isWaiting) {
      source.get().catch((failure: unknown) => {
        if (!mounted) return;
        // Without the library nothing can be sent: the waiting submission fails and the next one loads again.
        const submission = waiting.current;
        waiting.current = null;
        detached.current = [];
        setWaiting(false);
        if (submission)
          submission.callbacks?.onError?.(failure instanceof Error ? failure : new Error(String(failure)));
      });
    }
    return () => {
      mounted = false;
      stop();
    };
    // The function is read once, when the library arrives; later ones reach the observer through `setOptions`.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [observer, source, isWaiting]);

  useEffect(() => {
    if (!observer) return;
    for (const variables of detached.current.splice(0)) {
      observer.mutate(variables).catch(() => {});
      observer.reset();
    }
    const submission = waiting.current;
    if (!submission) return;
    waiting.current = null;
    observer.mutate(submission.variables, submission.callbacks).catch(() => {});
    setWaiting(false);
  }, [observer, isWaiting]);

  return {
    mutate: (variables, callbacks) => {
      const ready = currentObserver.current;
      if (ready) {
        ready.mutate(variables, callbacks).catch(() => {});
        return;
      }
      // One submission waits at most; the forms send nothing more while one is pending.
      if (waiting.current) return;
      waiting.current = { variables, callbacks };
      setWaiting(true);
    },
    isPending: isWaiting || result.isPending,
    reset: () => {
      // As with a request under way: a waiting submission is still sent, but
      // its answer no longer reaches the screen, which may send anew.
      if (waiting.current) {
        detached.current.push(waiting.current.variables);
        waiting.current = null;
        setWaiting(false);
      }
      currentObserver.current?.reset();
    },
  };
}
