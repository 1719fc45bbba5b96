import {
  getGateTape,
  getHomeFeed,
  getMetricsSummary,
  listMonitors,
  type GateTapeItem,
  type HomeFeed,
  type MetricsSummary,
  type MonitorRecord,
} from '@/monitorModel';

/** Everything on the page covers the last day. */
export const HOME_WINDOW_HOURS = 24;

export interface HomeRequests {
  monitorsAndFeed: Promise<[MonitorRecord[], HomeFeed]>;
  summary: Promise<MetricsSummary>;
  tape: Promise<GateTapeItem[]>;
}

// Requests started for a page that is about to open are taken by it only
// while they are this fresh; an older start is not what "on entry" means.
const FRESH_MS = 10_000;
let ahead: { requests: HomeRequests; startedAt: number } | null = null;

function startHomeRequests(): HomeRequests {
  return {
    monitorsAndFeed: Promise.all([listMonitors(HOME_WINDOW_HOURS), getHomeFeed(HOME_WINDOW_HOURS)]),
    summary: getMetricsSummary(HOME_WINDOW_HOURS),
    tape: getGateTape(),
  };
}

/**
 * Starts the home page's four requests before the page mounts: the frame's
 * gate calls it while it decides, so that the page does not wait for the
 * gate's answer before asking its own questions.
 */
export function prefetchHomeData(): void {
  const requests = startHomeRequests();
  // Nobody may take them (the gate may send the user elsewhere); a failure is then no one's to report.
  for (const request of Object.values(requests)) (request as Promise<unknown>).catch(() => undefined);
  ahead = { requests, startedAt: Date.now() };
}

/** The requests started ahead for this entry, or new ones. */
export function takeHomeRequests(): HomeRequests {
  const taken = ahead;
  ahead = null;
  return taken && Date.now() - taken.startedAt <= FRESH_MS ? taken.requests : startHomeRequests();
}
