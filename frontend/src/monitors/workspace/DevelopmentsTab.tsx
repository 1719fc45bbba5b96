import { Newspaper } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useSearchParams } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { onNotificationEvents } from '@/inbox';
import { askAgain, keepPreviousData, pause, useQuery, useQueryClient } from '@/query';
import {
  getDevelopmentByAlert,
  isBaselineCatchingUp,
  listDevelopments,
  monitorKeys,
  type DevelopmentRecord,
  type DevelopmentSort,
} from '@/monitorModel';
import { baselineEmptyState, CatchingUpNote } from './BaselineNotes';
import { useMonitorIntel } from './context';
import { DevelopmentDrawer } from './DevelopmentDrawer';
import { Pager } from '@/kit';
import { notReadyKey } from './MonitorIntelLayout';
import { errorText } from './MonitorWorkspaceLayout';
import { NarrativeList } from './NarrativeList';
import { SortToggle } from './SortToggle';

export const DEVELOPMENTS_PAGE_SIZE = 30;
export const LOAD_PAUSE_MS = 150;
export const CATCH_UP_REFRESH_MS = 15_000;

async function loadDevelopments(
  id: string,
  page: number,
  sort: DevelopmentSort,
  alertId: string,
): Promise<{ items: DevelopmentRecord[]; total: number; highlightedId: string | null }> {
  const answer = await listDevelopments(id, {
    page,
    pageSize: DEVELOPMENTS_PAGE_SIZE,
    recentHours: 2160,
    ...(sort === 'updated' ? { sort: 'updated' as const } : {}),
  });
  if (!alertId || page !== 1) return { ...answer, highlightedId: null };
  try {
    const development = await getDevelopmentByAlert(id, alertId);
    return { ...withHighlighted(answer, development), highlightedId: development.id };
  } catch {
    return { ...answer, highlightedId: null };
  }
}

/** Puts the alert's development first unless the page already holds it. */
export function withHighlighted(
  page: { items: DevelopmentRecord[]; total: number },
  highlighted: DevelopmentRecord,
): { items: DevelopmentRecord[]; total: number } {
  if (page.items.some((item) => item.id === highlighted.id)) return page;
  const items = [highlighted, ...page.items.filter((item) => item.id !== highlighted.id)];
  return { items, total: Math.max(page.total, items.length) };
}

export function DevelopmentsTab() {
  const { id } = useMonitorIntel();
  // A new monitor starts from page 1, the default sort and no selection.
  return <DevelopmentsTabBody key={id} />;
}

function Placeholder() {
  return (
    <div aria-hidden="true" className="flex flex-col gap-4">
      {[0, 1, 2, 3].map((row) => (
        <div key={row} className="flex animate-pulse gap-3">
          <div className="h-3 w-10 rounded bg-vale-border/20" />
          <div className="flex flex-1 flex-col gap-2">
            <div className="h-4 w-3/4 rounded bg-vale-border/25" />
            <div className="h-3 w-full rounded bg-vale-border/15" />
          </div>
        </div>
      ))}
    </div>
  );
}

function DevelopmentsTabBody() {
  const { t } = useTranslation();
  const { id, monitor, intelligenceReady, viewerTz } = useMonitorIntel();
  const [searchParams] = useSearchParams();
  const alertId = searchParams.get('alertId')?.trim() ?? '';
  const [page, setPage] = useState(1);
  const [sort, setSort] = useState<DevelopmentSort>('updated');
  const [selected, setSelected] = useState<DevelopmentRecord | null>(null);
  const catchingUp = isBaselineCatchingUp(monitor?.baselineStatus);
  const queryClient = useQueryClient();

  // The development a live alert announces shows up in the open list; the
  // list shown stays in place (and with it the scroll position) while it renews.
  useEffect(() => {
    if (!intelligenceReady) return;
    return onNotificationEvents(() => void askAgain(queryClient, { queryKey: monitorKeys.developments(id) }));
  }, [intelligenceReady, queryClient, id]);

  const query = useQuery({
    queryKey: monitorKeys.developmentsPage(id, page, sort, alertId),
    queryFn: async ({ signal }) => {
      await pause(LOAD_PAUSE_MS, signal);
      return loadDevelopments(id, page, sort, alertId);
    },
    enabled: intelligenceReady,
    refetchInterval: intelligenceReady && catchingUp ? CATCH_UP_REFRESH_MS : false,
    // The rows of the last page stay until the next one arrives; only before
    // the first answer do the placeholder rows show.
    placeholderData: keepPreviousData,
  });
  const error = query.isError && !query.isFetching ? errorText(query.error) : '';
  const items = query.isError ? [] : query.data?.items;
  const total = query.isError ? 0 : (query.data?.total ?? 0);
  const highlightedId = query.data?.highlightedId ?? null;
  const loading = query.isFetching;

  const totalPages = Math.max(1, Math.ceil(total / DEVELOPMENTS_PAGE_SIZE));
  const notReady = intelligenceReady ? null : notReadyKey(monitor);
  const shownItems = intelligenceReady ? items : undefined;
  const empty = baselineEmptyState(monitor?.baselineStatus);

  let body;
  if (notReady) {
    body = (
      <div className="flex flex-col items-center gap-3 py-16 text-center text-sm text-vale-muted">
        <Newspaper size={40} aria-hidden="true" className="opacity-30" />
        <p>{t(notReady)}</p>
      </div>
    );
  } else if (shownItems === undefined) {
    body = <Placeholder />;
  } else if (shownItems.length === 0) {
    body = error ? null : (
      <div className="py-12 text-center">
        <p className="font-serif text-base text-vale-text">{t(empty.title)}</p>
        <p className="mx-auto mt-2 max-w-md text-sm text-vale-muted">{t(empty.hint)}</p>
      </div>
    );
  } else {
    body = (
      <>
        {catchingUp ? <CatchingUpNote /> : null}
        <div className="mb-2 flex justify-end">
          <SortToggle
            value={sort}
            onChange={(mode) => {
              setSort(mode);
              setPage(1);
            }}
          />
        </div>
        <NarrativeList
          developments={shownItems}
          monitorId={id}
          monitorTitle={monitor?.title ?? ''}
          viewerTz={viewerTz}
          highlightedId={highlightedId}
          truncatedTotal={total > shownItems.length ? total : undefined}
          sort={sort}
          onSelect={setSelected}
        />
      </>
    );
  }

  return (
    <div className="flex flex-1 flex-col md:min-h-0">
      {error ? (
        <p role="alert" className="mb-2 text-sm text-vale-danger">
          {error}
        </p>
      ) : null}
      <div className="flex-1 pr-1 md:min-h-0 md:overflow-y-auto" data-testid="developments-scroll">
        {body}
      </div>
      {!notReady && !error ? (
        <Pager
          page={page}
          totalPages={totalPages}
          loading={loading}
          onPrev={() => setPage((p) => Math.max(1, p - 1))}
          onNext={() => setPage((p) => Math.min(totalPages, p + 1))}
        />
      ) : null}
      <DevelopmentDrawer
        open={selected !== null}
        onClose={() => setSelected(null)}
        monitorId={id}
        monitorTitle={monitor?.title ?? ''}
        development={selected}
        viewerTz={viewerTz}
      />
    </div>
  );
}
