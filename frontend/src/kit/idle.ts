/**
 * Runs work once the page has drawn what it has and has a moment to spare:
 * in idle time where the engine offers it (Chromium), otherwise right after
 * the next frame is painted (WebKit has no idle callback), so it never delays
 * the frame being drawn. Answers a function that cancels the run.
 */
export function whenIdle(run: () => void): () => void {
  if (typeof window === 'undefined') {
    const timer = setTimeout(run, 0);
    return () => clearTimeout(timer);
  }
  if (typeof window.requestIdleCallback === 'function') {
    const handle = window.requestIdleCallback(run, { timeout: 1000 });
    return () => window.cancelIdleCallback(handle);
  }
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = window.requestAnimationFrame(() => {
    timer = setTimeout(run, 0);
  });
  return () => {
    window.cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}

const INTERACTIONS = ['pointerdown', 'keydown', 'touchstart'] as const;

/**
 * Runs work when the person first acts on the page (a press, a key, a
 * touch): code that only an action needs is then fetched while the person
 * is still acting, never with the first screen's own downloads. Answers a
 * function that cancels the run.
 */
export function onFirstInteraction(run: () => void): () => void {
  if (typeof document === 'undefined') return () => {};
  const once = () => {
    stop();
    run();
  };
  const stop = () => {
    for (const type of INTERACTIONS) document.removeEventListener(type, once, true);
  };
  for (const type of INTERACTIONS) document.addEventListener(type, once, { capture: true, passive: true });
  return stop;
}
