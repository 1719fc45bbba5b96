import { ShieldCheck } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useSearchParams } from 'react-router-dom';
import { serviceMessage } from '@/api';
import { translate, useTranslation } from '@/i18n';
import { Pager } from '@/kit';
import { keepPreviousData, pause, useQuery } from '@/query';
import { getAlert, getGateDecision, listGateDecisions, monitorKeys, type Paged } from '@/monitorModel';
import { notReadyKey, useMonitorIntel } from '@/monitors/workspace';
import { DecisionList } from './DecisionList';
import { actionLabel, parseFilter, type DecisionFilter, type GateDecisionRecord } from './reasons';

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

export function GateDecisionsTab() {
  const { id } = useMonitorIntel();
  return <GateDecisionsBody key={id} />;
}

function GateDecisionsBody() {
  const { t } = useTranslation();
  const { id, monitor, intelligenceReady, viewerTz, setDecisionFilterBar } = useMonitorIntel();
  const [searchParams, setSearchParams] = useSearchParams();
  const alertId = searchParams.get('alertId')?.trim() ?? '';
  const addressFilter = parseFilter(searchParams.get('filter'));
  // An alert always points at a woken decision, so the jump holds the filter there.
  const filter: DecisionFilter = alertId ? 'wake' : addressFilter;
  const [page, setPage] = useState({ filter, page: 1 });
  const currentPage = page.filter === filter ? page.page : 1;

  const chooseFilter = useCallback(
    (value: string) => {
      const next = parseFilter(value);
      setSearchParams(
        (previous) => {
          const params = new URLSearchParams(previous);
          params.set('filter', next);
          return params;
        },
        { replace: true },
      );
    },
    [setSearchParams],
  );

  useEffect(() => {
    if (alertId && addressFilter !== 'wake') chooseFilter('wake');
  }, [alertId, addressFilter, chooseFilter]);

  useEffect(() => {
    setDecisionFilterBar({ value: filter, onChange: chooseFilter });
  }, [filter, chooseFilter, setDecisionFilterBar]);
  useEffect(() => () => setDecisionFilterBar(null), [setDecisionFilterBar]);

  const query = useQuery({
    queryKey: monitorKeys.decisionsPage(id, currentPage, filter, alertId),
    queryFn: async ({ signal }) => {
      await pause(DECISIONS_LOAD_PAUSE_MS, signal);
      return loadDecisions(id, currentPage, filter, alertId);
    },
    enabled: intelligenceReady,
    placeholderData: keepPreviousData,
  });

  // While a newer load runs the last list stays, without the old error.
  const loading = intelligenceReady && (query.isPending || query.isPlaceholderData);
  const error = intelligenceReady && query.isError ? serviceMessage(query.error) || translate('common.loadFailed') : '';
  const items = intelligenceReady ? (query.isError ? [] : query.data?.items) : [];
  const total = intelligenceReady && !query.isError ? (query.data?.total ?? 0) : 0;
  const totalPages = Math.max(1, Math.ceil(total / DECISIONS_PAGE_SIZE));
  const notReady = intelligenceReady ? null : notReadyKey(monitor);
  const emptyText =
    filter === 'all'
      ? t('monitors.gateDecisions.empty')
      : t('monitors.gateDecisions.emptyFiltered', { action: actionLabel(filter, t) });

  let body;
  if (notReady) {
    body = (
      <div className="flex flex-col items-center gap-3 py-16 text-center text-sm text-vale-muted">
        <ShieldCheck size={40} aria-hidden="true" className="opacity-30" />
        <p>{t(notReady)}</p>
      </div>
    );
  } else if (items === undefined) {
    body = <p className="py-8 text-center text-sm text-vale-muted">{t('common.loading')}</p>;
  } else {
    body = <DecisionList decisions={items} viewerTz={viewerTz} emptyText={emptyText} highlightAlertId={alertId} />;
  }

  return (
    <div className="flex flex-1 flex-col md:min-h-0">
      {error ? (
        <p role="alert" className="mb-2 text-sm text-vale-danger">
          {error}
        </p>
      ) : null}
      <div className="flex-1 pr-1 md:min-h-0 md:overflow-y-auto" data-testid="decisions-scroll">
        {body}
      </div>
      {!notReady && !error ? (
        <Pager
          page={currentPage}
          totalPages={totalPages}
          loading={loading}
          onPrev={() => setPage({ filter, page: Math.max(1, currentPage - 1) })}
          onNext={() => setPage({ filter, page: Math.min(totalPages, currentPage + 1) })}
        />
      ) : null}
    </div>
  );
}
