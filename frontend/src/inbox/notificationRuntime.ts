// The runtime's public face. The runtime with the realtime client comes in its
// own chunk on the first start, after sign-in, so the sign-in screen never
// downloads it.
import { sessionStore } from '@/session';
import { subscribers, type NotificationSubscriber } from './subscribers';

type Core = (typeof import('./runtime'))['runtimeCore'];

let core: Core | null = null;
let loading: Promise<Core> | null = null;
// Whether the latest call was a start; a stop while the chunk loads wins.
let wanted = false;

function loadCore(): Promise<Core> {
  loading ??= import('./runtime').then((module) => (core = module.runtimeCore));
  return loading;
}

export const notificationRuntime = Object.freeze({
  isStarted(): boolean {
    return core?.isStarted() ?? false;
  },
  start(): void {
    if (!sessionStore.getState().token) return;
    wanted = true;
    if (core) {
      core.start();
      return;
    }
    void loadCore().then(
      (loaded) => {
        if (wanted) loaded.start();
      },
      (error: unknown) => console.warn('[notificationRuntime] failed to load', error),
    );
  },
  stop(): void {
    wanted = false;
    core?.stop();
  },
  /** Adds a function called with each event after the unread count is fresh; answers its remover. */
  subscribe(subscriber: NotificationSubscriber): () => void {
    subscribers.add(subscriber);
    return () => {
      subscribers.delete(subscriber);
    };
  },
});
