import { startTransition, useEffect, useLayoutEffect, useState } from 'react';
import { Link } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { cn, focusRing, useMediaQuery } from '@/kit';
import { developmentsPath, type DevelopmentRecord, type DevelopmentSort, type MonitorRecord } from '@/monitorModel';
import { baselineEmptyState, CatchingUpNote, NarrativeList, SortToggle } from '@/monitors/workspace';
import { afterPaint, DrawnMark, measureOnce, timingNow, TIMING } from '@/layout';
import { RowsPlaceholder } from './placeholders';

/** Developments shown in the stacked layout before "Show more". */
const STACKED_DEVELOPMENTS = 5;
/**
 * Rows drawn in the list's first frame, more than fill the first screen: the
 * rest follow once that frame is painted, so the longest task of a load
 * renders, lays out and paints some 20 rows, not 50. They are added below the
 * first, so the scroll position and the keyboard order stay as they are.
 */
const FIRST_SCREEN_ROWS = 20;

export interface DevelopmentsSectionProps {
  id: string;
  row: MonitorRecord;
  /** Absent before the first answer. */
  developments: DevelopmentRecord[] | undefined;
  total: number;
  sort: DevelopmentSort;
  onSort: (sort: DevelopmentSort) => void;
  catchingUp: boolean;
  viewerTz: string;
}

/** The overview's developments of the last 30 days, beside (or above) the brief. */
export function DevelopmentsSection({
  id,
  row,
  developments,
  total,
  sort,
  onSort,
  catchingUp,
  viewerTz,
}: DevelopmentsSectionProps) {
  const { t } = useTranslation();
  // Below 1280 px the brief stands under the developments; a full list of
  // them would push it thousands of pixels down, so the list starts short.
  const sideBySide = useMediaQuery('(min-width: 1280px)');
  const [expanded, setExpanded] = useState(false);
  const collapsible = !sideBySide && (developments?.length ?? 0) > STACKED_DEVELOPMENTS;
  const all = collapsible && !expanded ? developments!.slice(0, STACKED_DEVELOPMENTS) : developments;
  // Once a monitor's whole list has been drawn it stays whole: a later answer replaces it at once.
  const [wholeFor, setWholeFor] = useState<string | null>(null);
  const partial = wholeFor !== id && all !== undefined && all.length > FIRST_SCREEN_ROWS;
  const shown = partial ? all.slice(0, FIRST_SCREEN_ROWS) : all;
  useEffect(() => {
    if (!partial) return;
    return afterPaint(() => {
      measureOnce(TIMING.overviewFirstRows, 0);
      startTransition(() => setWholeFor(id));
    });
  }, [partial, id]);

  // The first render of the list, from this section's render to its commit.
  const listShown = shown !== undefined && shown.length > 0;
  const renderedAt = listShown ? timingNow() : 0;
  useLayoutEffect(() => {
    if (listShown) measureOnce(TIMING.overviewListRender, renderedAt);
    // Only the render that first shows the list counts.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [listShown]);

  let body;
  if (developments === undefined || shown === undefined) {
    body = <RowsPlaceholder />;
  } else if (developments.length === 0) {
    body = (
      <>
        <p className="py-6 text-sm text-vale-muted">{t(baselineEmptyState(row.baselineStatus).title)}</p>
        {catchingUp ? <CatchingUpNote /> : null}
      </>
    );
  } else {
    const listed = Math.max(total, developments.length);
    body = (
      <>
        {catchingUp ? <CatchingUpNote /> : null}
        <NarrativeList
          developments={shown}
          monitorId={id}
          monitorTitle={row.title}
          viewerTz={viewerTz}
          sort={sort}
          truncatedTotal={!partial && listed > shown.length ? listed : undefined}
        />
        {partial ? null : <DrawnMark tab="overview" />}
        {collapsible ? (
          <button
            type="button"
            aria-expanded={expanded}
            onClick={() => setExpanded((v) => !v)}
            className={cn('mt-2 text-xs font-semibold text-vale-accent hover:underline', focusRing)}
          >
            {t(expanded ? 'common.collapse' : 'common.expandFull')}
          </button>
        ) : null}
      </>
    );
  }

  return (
    <section aria-labelledby="overview-developments" className="flex flex-col xl:min-h-0 xl:flex-1 xl:pr-6">
      <header className="mb-3 flex flex-wrap items-center gap-x-3 gap-y-1">
        <h2 id="overview-developments" className="font-serif text-base font-semibold text-vale-text">
          {t('monitors.developments.tab')}
        </h2>
        <span className="text-xs text-vale-muted">{t('monitors.narrativeWindow30d')}</span>
        <span className="ml-auto flex items-center gap-3">
          {developments && developments.length > 0 ? <SortToggle value={sort} onChange={onSort} /> : null}
          <Link
            to={developmentsPath(id)}
            className={cn('text-xs font-semibold text-vale-accent hover:underline', focusRing)}
          >
            {t('monitors.viewAllDevelopments')}
          </Link>
        </span>
      </header>
      <div className="pr-1 xl:min-h-0 xl:flex-1 xl:overflow-y-auto" tabIndex={0}>
        {body}
      </div>
    </section>
  );
}
