import { notificationRuntime } from './notificationRuntime';

export const OPEN_LIST_REFRESH_MS = 5_000;

/**
 * Calls `refresh` after live notifications, at most once per `minIntervalMs`:
 * an event inside the pause is not lost but folded into one call at its end.
 * Answers the function that stops it.
 */
export function onNotificationEvents(refresh: () => void, minIntervalMs: number = OPEN_LIST_REFRESH_MS): () => void {
  let last = Number.NEGATIVE_INFINITY;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const run = () => {
    timer = null;
    last = Date.now();
    refresh();
  };
  const unsubscribe = notificationRuntime.subscribe(() => {
    if (timer !== null) return;
    const wait = last + minIntervalMs - Date.now();
    if (wait <= 0) run();
    else timer = setTimeout(run, wait);
  });
  return () => {
    unsubscribe();
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
}
