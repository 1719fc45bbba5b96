import { useLayoutEffect } from 'react';

/**
 * Names of the User Timing entries the monitor screens leave, read by the
 * benchmarks (`performance.getEntriesByName(...)`) in Chromium and in the
 * shell's WebKit alike. Listed in frontend/README.md; keep them stable.
 */
export const TIMING = {
  /** A mark at every click on the page, the start of the next tab switch. */
  click: 'norvale:click',
  /** A mark each time the overview's list of developments is drawn. */
  overviewDrawn: 'norvale:overview-drawn',
  /** A mark each time a monitor tab (or the overview, coming back) is drawn; `detail.tab` names it. */
  tabDrawn: 'norvale:tab-drawn',
  /** Navigation start → the overview's list first drawn, once per page. */
  firstMonitorLoad: 'norvale:first-monitor-load',
  /** The click that left a screen → the next tab drawn; `detail.tab` names it. */
  tabSwitch: 'norvale:tab-switch',
  /** Navigation start → the overview's first screen of rows drawn, once per page (a long list draws the rest after). */
  overviewFirstRows: 'norvale:overview-first-rows',
  /** The overview's developments section rendered and committed with its list, the first time in a page. */
  overviewListRender: 'norvale:overview-list-render',
  /** The overview's developments request → its answer, each time it is asked. */
  developmentsAnswer: 'norvale:developments-answer',
  /** The overview's brief request → its answer, each time it is asked. */
  briefAnswer: 'norvale:brief-answer',
} as const;

export type DrawnTab = 'overview' | 'developments' | 'decisions' | 'evidence';

const timing = typeof performance !== 'undefined' && typeof performance.mark === 'function' ? performance : null;

let listening = false;
function listenForClicks(): void {
  if (listening || !timing || typeof document === 'undefined') return;
  listening = true;
  // Capture phase: the mark is taken before any handler starts the switch.
  document.addEventListener(
    'click',
    () => {
      timing.clearMarks(TIMING.click);
      timing.mark(TIMING.click);
    },
    true,
  );
}

/** After the frame holding the latest commit is painted (a task queued from the frame callback runs after it). */
export function afterPaint(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(run, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}

/** Now on the page's clock, or 0 where there is no timing (a measure is then never taken). */
export function timingNow(): number {
  return timing ? timing.now() : 0;
}

/** Leaves a measure from `start` (page time) to now; costs nothing more when no one reads the entries. */
export function measureSince(name: string, start: number, detail?: Record<string, unknown>): void {
  if (!timing) return;
  timing.measure(name, { start, end: timing.now(), ...(detail ? { detail } : {}) });
}

/** A measure taken once per page: the first of its name stays. */
export function measureOnce(name: string, start: number): void {
  if (!timing || timing.getEntriesByName(name, 'measure').length > 0) return;
  measureSince(name, start);
}

/** Runs a request and leaves a measure from its start to its answer or failure. */
export async function timedAnswer<T>(name: string, ask: () => Promise<T>): Promise<T> {
  const start = timingNow();
  try {
    return await ask();
  } finally {
    if (timing) measureSince(name, start);
  }
}

function recordDrawn(tab: DrawnTab): void {
  if (!timing) return;
  if (tab === 'overview') {
    timing.mark(TIMING.overviewDrawn);
    measureOnce(TIMING.firstMonitorLoad, 0);
  }
  timing.mark(TIMING.tabDrawn, { detail: { tab } });
  const [click] = timing.getEntriesByName(TIMING.click, 'mark');
  if (!click) return;
  // Each click starts at most one switch.
  timing.clearMarks(TIMING.click);
  timing.measure(TIMING.tabSwitch, { start: click.startTime, end: timing.now(), detail: { tab } });
}

/**
 * Placed where a tab's content (or the overview's list) is first committed:
 * leaves the timing entries above once that is on the screen. Draws nothing.
 */
export function DrawnMark({ tab }: { tab: DrawnTab }) {
  useLayoutEffect(() => {
    if (!timing || typeof requestAnimationFrame !== 'function') return;
    listenForClicks();
    return afterPaint(() => recordDrawn(tab));
  }, [tab]);
  return null;
}
