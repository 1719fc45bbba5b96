// The runtime's public face. The runtime with the realtime client comes in its
// own chunk on the first start, after sign-in, so the sign-in screen never
// downloads it.
import { loadAllTexts } from '@/i18n';
import { lazyModule } from '@/kit';
import { sessionStore } from '@/session';
import { subscribers, type NotificationSubscriber } from './subscribers';

// Its alerts show texts beyond the signed-out screens' part of the table.
const runtime = lazyModule(() => Promise.all([import('./runtime'), loadAllTexts()]).then(([module]) => module));
// Whether the latest call was a start; a stop while the chunk loads wins.
let wanted = false;

export const notificationRuntime = Object.freeze({
  isStarted(): boolean {
    return runtime.current()?.runtimeCore.isStarted() ?? false;
  },
  start(): void {
    if (!sessionStore.getState().token) return;
    wanted = true;
    const loaded = runtime.current();
    if (loaded) {
      loaded.runtimeCore.start();
      return;
    }
    void runtime.load().then(
      (module) => {
        if (wanted) module.runtimeCore.start();
      },
      (error: unknown) => console.warn('[notificationRuntime] failed to load', error),
    );
  },
  stop(): void {
    wanted = false;
    runtime.current()?.runtimeCore.stop();
  },
  /** Adds a function called with each event after the unread count is fresh; answers its remover. */
  subscribe(subscriber: NotificationSubscriber): () => void {
    subscribers.add(subscriber);
    return () => {
      subscribers.delete(subscriber);
    };
  },
});
