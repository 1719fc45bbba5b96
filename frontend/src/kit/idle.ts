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

/**
 * Runs work once the page has loaded what its first screen draws with (the
 * document's images and style sheets, the fonts in use) and then has a
 * moment to spare, so that code fetched for later never competes with the
 * first screen's own downloads. Answers a function that cancels the run.
 */
export function whenPageSettled(run: () => void): () => void {
  if (typeof window === 'undefined' || typeof document === 'undefined') return whenIdle(run);
  let cancelled = false;
  let cancelIdle: (() => void) | null = null;
  const loaded =
    document.readyState === 'complete'
      ? Promise.resolve()
      : new Promise<void>((resolve) => window.addEventListener('load', () => resolve(), { once: true }));
  const fonts = document.fonts?.ready ?? Promise.resolve();
  void Promise.all([loaded, fonts.catch(() => {})]).then(() => {
    if (!cancelled) cancelIdle = whenIdle(run);
  });
  return () => {
    cancelled = true;
    cancelIdle?.();
  };
}
