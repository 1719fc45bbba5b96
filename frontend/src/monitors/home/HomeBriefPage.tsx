import { useMemo } from 'react';
import { resolveTimeZone, useTranslation } from '@/i18n';
import { cn } from '@/kit';
import { HomeReportsList, UnseenReportsBar, reportEntries } from '@/reports';
import { useSession } from '@/session';
import { boardCounters, formatCount, heatRows, matrixRows, visibleMonitors } from './derive';
import { GateTicker } from './GateTicker';
import { LiveClock } from './LiveClock';
import { HeatSection, MatrixSection } from './SideColumn';
import { TodayDevelopments } from './TodayDevelopments';
import { useHomeData } from './useHomeData';

/** A count not known yet pulses; one whose load failed shows a dash, never a 0 that reads as a fact. */
function Counter({ value, label, state }: { value: number; label: string; state: 'loading' | 'failed' | 'ready' }) {
  return (
    <div className="flex min-w-0 flex-col gap-0.5">
      <dt className="order-2 truncate text-xs text-vale-muted">{label}</dt>
      <dd className="order-1 font-serif text-2xl font-semibold tabular-nums text-vale-text md:text-3xl">
        {state === 'loading' ? (
          <span
            className="inline-block h-7 w-10 animate-pulse rounded bg-vale-surface-high/40 align-middle"
            data-testid="counter-placeholder"
          />
        ) : state === 'failed' ? (
          '—'
        ) : (
          formatCount(value)
        )}
      </dd>
    </div>
  );
}

/** What happened today on everything the user watches. */
export function HomeBriefPage() {
  const { t } = useTranslation();
  const timeZone = resolveTimeZone(useSession((state) => state.user?.timeZone));
  const { monitors, summary, summaryDone, feed, tape, failure } = useHomeData();

  const visible = useMemo(() => (monitors ? visibleMonitors(monitors) : null), [monitors]);
  const heat = useMemo(() => (visible ? heatRows(visible) : []), [visible]);
  const matrix = useMemo(() => (visible ? matrixRows(visible) : []), [visible]);
  const reports = useMemo(() => (visible ? reportEntries(visible) : []), [visible]);
  const loading = visible === null || feed === null;
  const counters = boardCounters(visible, summary);
  const items = useMemo(() => (Array.isArray(feed?.items) ? feed.items : []), [feed]);
  const todayCount = Number(feed?.todayCount) || 0;
  const side = reports.length > 0 || heat.length > 0 || matrix.length > 0;
  const failed = failure !== null;
  const listState = failed ? 'failed' : visible === null ? 'loading' : 'ready';
  const summaryState = summaryDone ? 'ready' : 'loading';

  return (
    <div data-area="home" className="mx-auto flex w-full max-w-6xl flex-col px-4 py-4 md:px-6 md:py-6 lg:h-full">
      {failure !== null ? (
        <p role="alert" className="mb-2 self-start rounded-sm bg-vale-danger/10 px-2 py-1 text-xs text-vale-danger">
          {failure || t('common.loadFailed')}
        </p>
      ) : null}
      {/* The clock shares the heading's row; on wide windows that row's second cell tops the side column,
          and the developments scroll within the window under a board that stays in view. */}
      <div
        className={cn(
          'grid grid-cols-[minmax(0,1fr)_auto] gap-x-6 gap-y-4 lg:min-h-0 lg:flex-1 lg:grid-rows-[auto_minmax(0,1fr)]',
          side && 'lg:grid-cols-[minmax(0,1fr)_18rem]',
        )}
      >
        <h1 className="self-center font-serif text-xl font-semibold leading-snug text-vale-text md:text-2xl">
          {t('home.briefTitle')}
        </h1>
        <LiveClock timeZone={timeZone} className="self-center lg:items-start" />

        <div className={cn('col-span-2 flex min-w-0 flex-col gap-5 lg:min-h-0', side && 'lg:col-span-1')}>
          <section aria-labelledby="home-board" className="terminal-panel shrink-0 px-4 pb-3 pt-3.5">
            <h2
              id="home-board"
              className="mb-2 font-serif text-xs font-semibold uppercase tracking-[0.16em] text-vale-muted"
            >
              {t('home.todayBoard')}
            </h2>
            <dl className="grid grid-cols-3 gap-3 border-b border-vale-border/15 pb-3">
              <Counter value={counters.monitors} label={t('home.boardMonitors')} state={listState} />
              <Counter value={counters.judged} label={t('home.boardJudged')} state={summaryState} />
              <Counter value={counters.filtered} label={t('home.boardNoise')} state={summaryState} />
            </dl>
            <div className="pt-2">
              <GateTicker tape={tape} timeZone={timeZone} />
            </div>
          </section>

          {reports.length > 0 ? (
            <div className="shrink-0 lg:hidden">
              <UnseenReportsBar entries={reports} timeZone={timeZone} />
            </div>
          ) : null}

          {/* After a failure the error line above stands alone: no placeholders, no count of 0. */}
          {failed ? null : (
            <TodayDevelopments
              loading={loading}
              hasMonitors={(visible?.length ?? 0) > 0}
              items={items}
              todayCount={todayCount}
              timeZone={timeZone}
            />
          )}
        </div>

        {side ? (
          <aside
            className="hidden min-w-0 flex-col gap-4 lg:flex lg:min-h-0 lg:overflow-y-auto"
            data-testid="home-side"
          >
            <HomeReportsList entries={reports} timeZone={timeZone} />
            {heat.length > 0 ? <HeatSection rows={heat} /> : null}
            {matrix.length > 0 ? <MatrixSection monitors={matrix} /> : null}
          </aside>
        ) : null}
      </div>
    </div>
  );
}
