import { keepPreviousData, pause, queryOptions, useQuery } from '@/query';
import { getAlert, getGateDecision, listGateDecisions, monitorKeys, type Paged } from '@/monitorModel';
import type { DecisionFilter, GateDecisionRecord } from './reasons';

export const DECISIONS_PAGE_SIZE = 30;
export const DECISIONS_LOAD_PAUSE_MS = 150;
const DECISIONS_WINDOW_HOURS = 2160;

/** Puts the alert's decision first, dropping any other entry with its id. */
export function withAlertDecision(
  page: Paged<GateDecisionRecord>,
  decision: GateDecisionRecord,
): Paged<GateDecisionRecord> {
  const items = [decision, ...page.items.filter((item) => item.id !== decision.id)];
  return { items, total: Math.max(page.total, items.length) };
}

async function loadDecisions(
  monitorId: string,
  page: number,
  filter: DecisionFilter,
  alertId: string,
): Promise<Paged<GateDecisionRecord>> {
  const answer = (await listGateDecisions(monitorId, {
    page,
    pageSize: DECISIONS_PAGE_SIZE,
    recentHours: DECISIONS_WINDOW_HOURS,
    ...(filter === 'all' ? {} : { action: filter }),
  })) as Paged<GateDecisionRecord>;
  if (!alertId || page !== 1 || answer.items.some((item) => item.alertId === alertId)) return answer;
  try {
    const alert = await getAlert(monitorId, alertId);
    const decisionId = typeof alert?.decisionId === 'string' ? alert.decisionId.trim() : '';
    if (!decisionId) return answer;
    const decision = (await getGateDecision(monitorId, decisionId)) as GateDecisionRecord;
    return withAlertDecision(answer, decision);
  } catch {
    // The list stands on its own; the alert's decision is an extra.
    return answer;
  }
}

/** One page of a monitor's gate decisions, with the alert's decision first on page 1. */
export function decisionsPageQueryOptions(id: string, page: number, filter: DecisionFilter, alertId: string) {
  return queryOptions({
    queryKey: monitorKeys.decisionsPage(id, page, filter, alertId),
    queryFn: async ({ signal }) => {
      // Quick successive page or filter changes make one request.
      await pause(DECISIONS_LOAD_PAUSE_MS, signal);
      return loadDecisions(id, page, filter, alertId);
    },
  });
}

/** The last page stays shown while the next one loads. */
export function useDecisionsPage(id: string, page: number, filter: DecisionFilter, alertId: string, ready: boolean) {
  return useQuery({
    ...decisionsPageQueryOptions(id, page, filter, alertId),
    enabled: ready,
    placeholderData: keepPreviousData,
  });
}
