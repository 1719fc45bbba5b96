import { Newspaper } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useSearchParams } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { onNotificationEvents } from '@/notifications';
import {
  getDevelopmentByAlert,
  isBaselineCatchingUp,
  keepStable,
  listDevelopments,
  type DevelopmentRecord,
  type DevelopmentSort,
} from '@/monitors/model';
import { baselineEmptyState, CatchingUpNote } from './BaselineNotes';
import { useMonitorIntel } from './context';
import { DevelopmentDrawer } from './DevelopmentDrawer';
import { ListPager } from './ListPager';
import { notReadyKey } from './MonitorIntelLayout';
import { errorText } from './MonitorWorkspaceLayout';
import { NarrativeList } from './NarrativeList';
import { SortToggle } from './SortToggle';

export const DEVELOPMENTS_PAGE_SIZE = 30;
export const LOAD_PAUSE_MS = 150;
export const CATCH_UP_REFRESH_MS = 15_000;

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
  const [items, setItems] = useState<DevelopmentRecord[] | undefined>(undefined);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const [highlightedId, setHighlightedId] = useState<string | null>(null);
  const [refresh, setRefresh] = useState(0);
  const [selected, setSelected] = useState<DevelopmentRecord | null>(null);
  const catchingUp = isBaselineCatchingUp(monitor?.baselineStatus);

  // The development a live alert announces shows up in the open list.
  useEffect(() => {
    if (!intelligenceReady) return;
    return onNotificationEvents(() => setRefresh((n) => n + 1));
  }, [intelligenceReady]);

  useEffect(() => {
    if (!intelligenceReady || !catchingUp) return;
    const timer = window.setInterval(() => setRefresh((n) => n + 1), CATCH_UP_REFRESH_MS);
    return () => window.clearInterval(timer);
  }, [intelligenceReady, catchingUp]);

  useEffect(() => {
    if (!intelligenceReady) return;
    let alive = true;
    const timer = window.setTimeout(async () => {
      // Only the placeholder rows show while nothing is loaded; the pager waits either way.
      setLoading(true);
      setError('');
      try {
        const answer = await listDevelopments(id, {
          page,
          pageSize: DEVELOPMENTS_PAGE_SIZE,
          recentHours: 2160,
          ...(sort === 'updated' ? { sort: 'updated' as const } : {}),
        });
        let result = answer;
        let highlight: string | null = null;
        if (alertId && page === 1) {
          try {
            const development = await getDevelopmentByAlert(id, alertId);
            highlight = development.id;
            result = withHighlighted(answer, development);
          } catch {
            highlight = null;
          }
        }
        if (!alive) return;
        setHighlightedId(highlight);
        setItems((current) => keepStable(current, result.items));
        setTotal(result.total);
      } catch (failure) {
        if (!alive) return;
        setError(errorText(failure));
        setItems([]);
        setTotal(0);
      } finally {
        if (alive) setLoading(false);
      }
    }, LOAD_PAUSE_MS);
    return () => {
      alive = false;
      window.clearTimeout(timer);
    };
  }, [id, intelligenceReady, page, sort, alertId, refresh]);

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
        <ListPager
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
