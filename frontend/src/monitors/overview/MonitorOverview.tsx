import { Clock, Tag } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { Link, useLocation, useSearchParams } from 'react-router-dom';
import { MonitorQualityFeedbackDialog, type FeedbackInit } from '@/feedback';
import { buttonClasses, cn, focusRing, useMediaQuery } from '@/kit';
import { formatRelativeShort, translate, useTranslation } from '@/i18n';
import { useServiceReachable } from '@/api';
import { keepPreviousData, skipToken, useQuery, useQueryClient } from '@/query';
import {
  createErrorMessageKey,
  decisionsPath,
  developmentsPath,
  evidencePath,
  getMonitorIntelligence,
  isBaselineCatchingUp,
  isBriefIncomplete,
  isMonitorInitializing,
  keepStable,
  listDevelopments,
  listGateDecisions,
  monitorKeys,
  type DevelopmentSort,
  type MonitorIntelligence,
  type MonitorRecord,
} from '@/monitorModel';
import {
  availableIntelTabs,
  baselineEmptyState,
  CatchingUpNote,
  errorText,
  lastMonitorId,
  MonitorHeaderActions,
  NarrativeList,
  PagePanel,
  rememberMonitorId,
  shownMonitors,
  SortToggle,
  useMonitorWorkspace,
  useViewerTz,
  useWideLayout,
} from '@/monitors/workspace';
import { ReportCard } from '@/reports';
import { briefWindowLabel, keyChanges, lastUpdatedTime, topKeywords } from './brief';
import { BriefParagraph, ChangeTypeBanner, CreationHints, InitializingNotice } from './parts';
import { paths } from '@/paths';
import type { RunEffect } from './initialRun';
import { INTELLIGENCE_QUERY, useInitialRun } from './useInitialRun';

export { CREATION_POLL_MS, INITIAL_RUN_MS, INTELLIGENCE_POLL_MS } from './initialRun';
export { INTELLIGENCE_QUERY } from './useInitialRun';
export const BRIEF_REFRESH_FAST_MS = 15_000;
export const BRIEF_REFRESH_SLOW_MS = 60_000;
const OVERVIEW_DEVELOPMENTS = 50;
const NO_DEVELOPMENTS: never[] = [];

export function overviewFeedbackInit(monitorId: string, sourceRequest = false): FeedbackInit {
  return {
    monitorId,
    subjectType: 'monitor_overall',
    sourceSurface: 'monitor_intel',
    recentHours: 2160,
    ...(sourceRequest ? { defaultCategory: 'source_request' as const } : {}),
  };
}

/** The brief renews quickly while it is incomplete or the baseline catches up. */
function refreshInterval(intelligence: MonitorIntelligence | null | undefined, catchingUp: boolean): number {
  return isBriefIncomplete(intelligence) || catchingUp ? BRIEF_REFRESH_FAST_MS : BRIEF_REFRESH_SLOW_MS;
}

/** Developments shown in the stacked layout before "Show more". */
const STACKED_DEVELOPMENTS = 5;

/** Failed monitors out, newest first. */
function visibleMonitors(rows: MonitorRecord[] | undefined): MonitorRecord[] {
  return shownMonitors(rows).sort((a, b) => (Date.parse(b.createdAt) || 0) - (Date.parse(a.createdAt) || 0));
}

export function MonitorOverview() {
  const { t } = useTranslation();
  const { rows, listLoading, listError } = useMonitorWorkspace();
  const [searchParams, setSearchParams] = useSearchParams();
  const { pathname } = useLocation();
  // An empty field names no monitor.
  const queryId = searchParams.get('monitor') || null;
  const visible = useMemo(() => visibleMonitors(rows), [rows]);

  useEffect(() => {
    if (queryId !== null || visible.length === 0) return;
    // The browser's address moves at once when the user leaves; the router
    // shows the next screen a moment later. A list that answers in between
    // must not pull the user back here.
    if (window.location.pathname !== pathname) return;
    const remembered = lastMonitorId();
    const pick = visible.find((m) => m.id === remembered) ?? visible[0]!;
    setSearchParams(
      (previous) => {
        const next = new URLSearchParams(previous);
        next.set('monitor', pick.id);
        return next;
      },
      { replace: true },
    );
  }, [queryId, visible, setSearchParams, pathname]);

  useEffect(() => {
    if (queryId) rememberMonitorId(queryId);
  }, [queryId]);

  if (listLoading && rows === undefined) {
    return <p className="flex flex-1 items-center justify-center p-8 text-sm text-vale-muted">{t('common.loading')}</p>;
  }
  if (!queryId) {
    if (visible.length > 0) return null;
    return <EmptyOverview error={listError} invalid={false} />;
  }
  return <OverviewBody key={queryId} id={queryId} />;
}

function EmptyOverview({ error, invalid }: { error: string; invalid: boolean }) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-1 flex-col items-center justify-center gap-3 p-8 text-center">
      {error ? (
        <p role="alert" className="text-sm text-vale-danger">
          {error}
        </p>
      ) : null}
      <p className="font-serif text-lg text-vale-text">{t(invalid ? 'monitors.invalidId' : 'home.noMonitors')}</p>
      <p className="max-w-sm text-sm text-vale-muted">{t('monitors.emptyOverviewDesc')}</p>
      <Link to={paths.manageMonitors} className={buttonClasses('primary', 'md')}>
        {t('monitors.openManage')}
      </Link>
    </div>
  );
}

type PageError = { text: string; kind: 'creation' | 'invalid' | 'detail' } | null;

function OverviewBody({ id }: { id: string }) {
  const { t } = useTranslation();
  const { rows, setRows, listError } = useMonitorWorkspace();
  const viewerTz = useViewerTz();
  const wide = useWideLayout();
  const row = rows?.find((r) => r.id === id);
  // What the initial run learnt; the periodic refresh renews it afterwards.
  const [runIntelligence, setRunIntelligence] = useState<MonitorIntelligence | undefined>(undefined);
  const [runError, setRunError] = useState<PageError>(null);
  const [sort, setSort] = useState<DevelopmentSort>('updated');
  const [briefExpanded, setBriefExpanded] = useState(false);
  const [feedback, setFeedback] = useState<FeedbackInit | null>(null);
  // Below 1280 px the brief stands under the developments; a full list of
  // them would push it thousands of pixels down, so the list starts short.
  const sideBySide = useMediaQuery('(min-width: 1280px)');
  const [developmentsExpanded, setDevelopmentsExpanded] = useState(false);
  const rowsRef = useRef(rows);
  useEffect(() => {
    rowsRef.current = rows;
  });

  // The initial run: follows creation, then the first intelligence, for at most three minutes.
  const running = useInitialRun({
    id,
    rowsRef,
    setRows,
    onEffect: (effect: RunEffect) => {
      if (effect.type === 'intelligence') setRunIntelligence((previous) => keepStable(previous, effect.answer));
      else if (effect.type === 'creationFailed') {
        setRunError({ text: translate(createErrorMessageKey(effect.code)), kind: 'creation' });
      } else if (effect.type === 'invalid') setRunError({ text: translate('monitors.invalidId'), kind: 'invalid' });
      else if (effect.type === 'detailFailed') {
        setRunError({ text: errorText(effect.error, 'monitors.loadDetailFailed'), kind: 'detail' });
        setRunIntelligence(undefined);
      }
    },
  });

  const catchingUp = isBaselineCatchingUp(row?.baselineStatus);
  const settled = runError?.kind === 'creation' || runError?.kind === 'invalid';
  const refreshing = !running && !settled;

  // Periodic refresh once the run has ended. The run brings the first answer,
  // so the refresh starts empty and never stale: its first request waits one
  // interval, as every later one does. Failures are silent and keep what is
  // shown; the next tick tries again. It is dropped with the screen, so a
  // monitor opened again starts from its own run rather than an old refresh.
  const refreshed = useQuery({
    queryKey: monitorKeys.intelligenceRefresh(id),
    queryFn: async () => {
      const answer = await getMonitorIntelligence(id, INTELLIGENCE_QUERY);
      if (answer?.monitorId !== id) {
        throw new Error(`intelligence refresh for monitor ${id} answered for ${String(answer?.monitorId)}`);
      }
      return answer;
    },
    enabled: refreshing,
    initialData: null,
    staleTime: Infinity,
    gcTime: 0,
    refetchInterval: (query) => refreshInterval(query.state.data ?? runIntelligence, catchingUp),
    refetchIntervalInBackground: true,
  }).data;
  const fresh = useMemo(
    () => (refreshed ? keepStable(runIntelligence, refreshed) : runIntelligence),
    [runIntelligence, refreshed],
  );
  // The brief last shown is kept, so that a start without the service opens on
  // it; it stands in only until the service answers and is never fetched here.
  const queryClient = useQueryClient();
  const shownBrief = useQuery<MonitorIntelligence>({ queryKey: monitorKeys.shownBrief(id), queryFn: skipToken }).data;
  useEffect(() => {
    if (fresh?.monitorId === id) queryClient.setQueryData(monitorKeys.shownBrief(id), fresh);
  }, [fresh, id, queryClient]);
  const reachable = useServiceReachable();
  const standIn = !fresh && !reachable && shownBrief?.monitorId === id ? shownBrief : undefined;
  const intelligence = fresh ?? standIn;
  // A renewed answer mends a failed detail load; while the service is away the
  // frame's offline line says why the kept brief is shown instead.
  const pageError = (refreshed || standIn) && runError?.kind === 'detail' ? null : runError;

  const briefIncomplete = isBriefIncomplete(intelligence);
  const initializing = isMonitorInitializing(row?.createStatus, intelligence?.intelligenceReady);
  const processing = row?.createStatus === 'processing';
  const intelligenceFor = intelligence?.monitorId;
  const gateShown = availableIntelTabs.includes('decisions');
  const refreshMs = refreshInterval(intelligence, catchingUp);

  // The developments follow the first intelligence; while the baseline catches
  // up they renew with the brief, and a failed renewal keeps what is shown.
  const developmentsQuery = useQuery({
    queryKey: monitorKeys.overviewDevelopments(id, sort),
    queryFn: () =>
      listDevelopments(id, {
        recentHours: 2160,
        pageSize: OVERVIEW_DEVELOPMENTS,
        ...(sort === 'updated' ? { sort: 'updated' as const } : {}),
      }),
    enabled: !!intelligenceFor && !initializing,
    refetchInterval: refreshing && catchingUp ? refreshMs : false,
    placeholderData: keepPreviousData,
  });
  const developments = developmentsQuery.data?.items ?? (developmentsQuery.isError ? NO_DEVELOPMENTS : undefined);
  const total = developmentsQuery.data?.total ?? 0;
  const gateCount = useQuery({
    queryKey: monitorKeys.decisionsCount(id),
    queryFn: async () => (await listGateDecisions(id, { recentHours: 24, page: 1, pageSize: 1 })).total,
    enabled: !!intelligenceFor && !initializing && gateShown,
  }).data;

  const changes = useMemo(() => keyChanges(developments), [developments]);
  const chips = useMemo(() => topKeywords(row?.entities, row?.keywords), [row?.entities, row?.keywords]);
  const errorLine = listError || pageError?.text || '';

  if (!row) {
    if (running && !pageError) {
      return (
        <p className="flex flex-1 items-center justify-center p-8 text-sm text-vale-muted">{t('common.loading')}</p>
      );
    }
    if (visibleMonitors(rows).length === 0) return <EmptyOverview error={errorLine} invalid />;
    return (
      <div className="flex flex-col items-start gap-2 p-6">
        <p role="alert" className="text-sm text-vale-danger">
          {pageError?.kind === 'creation' ? pageError.text : t('monitors.invalidId')}
        </p>
        <Link
          to={paths.manageMonitors}
          className={cn('text-sm font-semibold text-vale-accent hover:underline', focusRing)}
        >
          {t('monitors.openManage')}
        </Link>
      </div>
    );
  }

  const description = row.description?.trim() ?? '';
  const updatedAt = lastUpdatedTime(intelligence, developments?.[0], row);
  const coverageEmpty =
    intelligence !== undefined &&
    developments !== undefined &&
    developments.length === 0 &&
    !briefIncomplete &&
    intelligence.weeklyBrief.length === 0 &&
    !catchingUp;
  const windowLabel = briefWindowLabel(intelligence?.briefMeta);
  const paragraphs = intelligence?.weeklyBrief ?? [];
  const meta = intelligence?.briefMeta;
  const briefCollapsible = !wide && !briefIncomplete && paragraphs.length > 0;
  const collapsed = briefCollapsible && !briefExpanded;
  const developmentsCollapsible = !sideBySide && (developments?.length ?? 0) > STACKED_DEVELOPMENTS;
  const shownDevelopments =
    developmentsCollapsible && !developmentsExpanded ? developments!.slice(0, STACKED_DEVELOPMENTS) : developments;

  const keywordSection =
    chips.length > 0 ? (
      <section className="mt-3">
        <h2 className="mb-1.5 flex items-center gap-1.5 text-xs font-semibold text-vale-muted">
          <Tag size={13} aria-hidden="true" />
          {t('monitors.topKeywords')}
        </h2>
        <ul className="flex flex-wrap gap-1.5">
          {chips.map((chip) => (
            <li
              key={`${chip.kind}:${chip.text}`}
              title={chip.text}
              className={cn(
                'max-w-[12rem] truncate rounded-full px-2.5 py-0.5 text-xs',
                chip.kind === 'entity'
                  ? 'bg-vale-accent/15 text-vale-text'
                  : 'border border-vale-border/40 text-vale-muted',
              )}
              data-kind={chip.kind}
            >
              {chip.text}
            </li>
          ))}
        </ul>
      </section>
    ) : null;

  let content;
  if (!intelligence && processing) {
    content = (
      <>
        <InitializingNotice createStep={row.createStep} createStatus={row.createStatus} />
        <CreationHints hints={row.createHints} />
      </>
    );
  } else if (!intelligence && pageError) {
    // The error line above says what failed; a placeholder under it would pulse for ever.
    content = null;
  } else if (!intelligence) {
    content = <OverviewPlaceholder description={description} />;
  } else {
    content = (
      <>
        {processing ? <InitializingNotice createStep={row.createStep} createStatus={row.createStatus} /> : null}
        <CreationHints hints={row.createHints} />
        <p className="flex items-center gap-1.5 text-xs text-vale-muted">
          <Clock size={13} aria-hidden="true" />
          {t('monitors.lastUpdated', { time: formatRelativeShort(updatedAt, viewerTz) })}
        </p>
        <nav
          aria-label={t('monitors.overviewMetaNav')}
          // Wraps rather than scrolls: on a phone the last entry would sit
          // past the edge where nobody knows to look for it.
          className="mt-2 flex flex-wrap items-center gap-x-4 gap-y-1 text-sm whitespace-nowrap"
        >
          <Link to={developmentsPath(id)} className={cn('font-semibold text-vale-accent hover:underline', focusRing)}>
            {t('monitors.developments.tab')}
          </Link>
          {gateShown ? (
            <span>
              <Link to={decisionsPath(id)} className={cn('font-semibold text-vale-accent hover:underline', focusRing)}>
                {t('monitors.gateDecisions.tab')}
              </Link>
              {gateCount !== undefined && gateCount > 0 ? (
                <span className="ml-1 text-xs text-vale-muted">
                  {t('monitors.gateDecisions.entryCount24h', { count: gateCount })}
                </span>
              ) : null}
            </span>
          ) : null}
          {availableIntelTabs.includes('evidence') && intelligence.intelligenceReady === true ? (
            <span>
              <Link to={evidencePath(id)} className={cn('font-semibold text-vale-accent hover:underline', focusRing)}>
                {t('monitors.evidenceLibrary')}
              </Link>
              <span className="ml-1 text-xs text-vale-muted">· {row.sourceIds?.length ?? 0}</span>
            </span>
          ) : null}
          <button
            type="button"
            onClick={() => setFeedback(overviewFeedbackInit(id))}
            className={cn('rounded-sm font-semibold text-vale-muted hover:text-vale-text hover:underline', focusRing)}
          >
            {t('feedback.monitorQuality.actionShort')}
          </button>
        </nav>
        {description ? <p className="mt-3 text-sm leading-relaxed text-vale-text/85">{description}</p> : null}
        {keywordSection}
        {coverageEmpty ? (
          <div className="mx-auto mt-10 max-w-md rounded-md border border-vale-border/25 bg-vale-surface/70 p-6 text-center">
            <p className="font-serif text-base font-semibold text-vale-text">{t('monitors.coverageEmpty.title')}</p>
            <p className="mt-2 text-sm text-vale-muted">{t('monitors.coverageEmpty.body')}</p>
            <button
              type="button"
              onClick={() => setFeedback(overviewFeedbackInit(id, true))}
              className={buttonClasses('outline', 'md', 'mt-4')}
            >
              {t('monitors.coverageCard.ctaFeedback')}
            </button>
          </div>
        ) : (
          <div className="mt-5 flex flex-col gap-6 xl:min-h-0 xl:flex-1 xl:flex-row xl:gap-0">
            <section aria-labelledby="overview-developments" className="flex flex-col xl:min-h-0 xl:flex-1 xl:pr-6">
              <header className="mb-3 flex flex-wrap items-center gap-x-3 gap-y-1">
                <h2 id="overview-developments" className="font-serif text-base font-semibold text-vale-text">
                  {t('monitors.developments.tab')}
                </h2>
                <span className="text-xs text-vale-muted">{t('monitors.narrativeWindow30d')}</span>
                <span className="ml-auto flex items-center gap-3">
                  {developments && developments.length > 0 ? <SortToggle value={sort} onChange={setSort} /> : null}
                  <Link
                    to={developmentsPath(id)}
                    className={cn('text-xs font-semibold text-vale-accent hover:underline', focusRing)}
                  >
                    {t('monitors.viewAllDevelopments')}
                  </Link>
                </span>
              </header>
              <div className="pr-1 xl:min-h-0 xl:flex-1 xl:overflow-y-auto" tabIndex={0}>
                {developments === undefined ? (
                  <RowsPlaceholder />
                ) : developments.length === 0 ? (
                  <>
                    <p className="py-6 text-sm text-vale-muted">{t(baselineEmptyState(row.baselineStatus).title)}</p>
                    {catchingUp ? <CatchingUpNote /> : null}
                  </>
                ) : (
                  <>
                    {catchingUp ? <CatchingUpNote /> : null}
                    <NarrativeList
                      developments={shownDevelopments!}
                      monitorId={id}
                      monitorTitle={row.title}
                      viewerTz={viewerTz}
                      sort={sort}
                      truncatedTotal={
                        Math.max(total, developments.length) > shownDevelopments!.length
                          ? Math.max(total, developments.length)
                          : undefined
                      }
                    />
                    {developmentsCollapsible ? (
                      <button
                        type="button"
                        aria-expanded={developmentsExpanded}
                        onClick={() => setDevelopmentsExpanded((v) => !v)}
                        className={cn('mt-2 text-xs font-semibold text-vale-accent hover:underline', focusRing)}
                      >
                        {t(developmentsExpanded ? 'common.collapse' : 'common.expandFull')}
                      </button>
                    ) : null}
                  </>
                )}
              </div>
            </section>
            <section
              aria-labelledby="overview-brief"
              className="flex flex-col xl:min-h-0 xl:flex-1 xl:border-l xl:border-dashed xl:border-vale-border/40 xl:pl-6"
            >
              <ReportCard slug={row.publicReportSlug} generatedAt={row.publicReportGeneratedAt} timeZone={viewerTz} />
              <header className="mb-3 flex flex-wrap items-center gap-x-3 gap-y-1">
                <h2 id="overview-brief" className="font-serif text-base font-semibold text-vale-text">
                  {t('monitors.weeklyBrief')}
                </h2>
                <span className="text-xs text-vale-muted">{t(windowLabel.key, windowLabel.params)}</span>
                {briefCollapsible ? (
                  <button
                    type="button"
                    aria-expanded={briefExpanded}
                    onClick={() => setBriefExpanded((v) => !v)}
                    className={cn('ml-auto text-xs font-semibold text-vale-accent hover:underline', focusRing)}
                  >
                    {t(briefExpanded ? 'common.collapse' : 'common.expandFull')}
                  </button>
                ) : null}
              </header>
              <div
                className={cn(!collapsed && 'pr-1 xl:min-h-0 xl:flex-1 xl:overflow-y-auto')}
                data-testid="weekly-brief"
                // Keyboard users scroll the brief too.
                tabIndex={collapsed ? undefined : 0}
              >
                {catchingUp ? <CatchingUpNote brief /> : null}
                {briefIncomplete ? (
                  <p className="text-sm text-vale-muted italic">{t('monitors.briefComputing')}</p>
                ) : (
                  <>
                    {meta?.changeType ? (
                      <ChangeTypeBanner
                        changeType={meta.changeType}
                        changes={changes.length > 0 ? changes : (meta.keyChanges ?? [])}
                      />
                    ) : null}
                    {collapsed ? (
                      paragraphs[0] !== undefined ? (
                        <BriefParagraph text={paragraphs[0]} className="line-clamp-3" />
                      ) : null
                    ) : (
                      <div className="flex flex-col gap-3" data-testid="brief-paragraphs">
                        {paragraphs.map((paragraph, index) => (
                          <BriefParagraph key={index} text={paragraph} />
                        ))}
                      </div>
                    )}
                  </>
                )}
              </div>
            </section>
          </div>
        )}
      </>
    );
  }

  return (
    <div className="flex flex-1 flex-col xl:min-h-0">
      {errorLine ? (
        <p role="alert" className="px-6 pt-3 text-sm text-vale-danger">
          {errorLine}
        </p>
      ) : null}
      <PagePanel
        title={row.title}
        className="flex-1 xl:min-h-0"
        headerRight={<MonitorHeaderActions id={id} monitor={row} />}
      >
        <div className="flex flex-1 flex-col xl:min-h-0">{content}</div>
      </PagePanel>
      <MonitorQualityFeedbackDialog open={feedback !== null} init={feedback} onClose={() => setFeedback(null)} />
    </div>
  );
}

function RowsPlaceholder() {
  return (
    <div aria-hidden="true" className="flex flex-col gap-4">
      {[0, 1, 2].map((n) => (
        <div key={n} className="flex animate-pulse flex-col gap-2">
          <div className="h-4 w-2/3 rounded bg-vale-border/25" />
          <div className="h-3 w-full rounded bg-vale-border/15" />
        </div>
      ))}
    </div>
  );
}

function OverviewPlaceholder({ description }: { description: string }) {
  const { t } = useTranslation();
  return (
    <div aria-busy="true">
      <div className="h-3 w-40 animate-pulse rounded bg-vale-border/25" />
      <div className="mt-3 flex gap-4 text-sm text-vale-muted">
        <span>{t('monitors.developments.tab')}</span>
        {availableIntelTabs.includes('decisions') ? <span>{t('monitors.gateDecisions.tab')}</span> : null}
        {availableIntelTabs.includes('evidence') ? <span>{t('monitors.evidenceLibrary')}</span> : null}
      </div>
      {description ? <p className="mt-3 text-sm text-vale-text/85">{description}</p> : null}
      <div className="mt-5 flex flex-col gap-6 xl:flex-row">
        <div className="xl:flex-1">
          <p className="mb-3 font-serif text-base font-semibold text-vale-text">{t('monitors.developments.tab')}</p>
          <RowsPlaceholder />
        </div>
        <div className="xl:flex-1">
          <p className="mb-3 font-serif text-base font-semibold text-vale-text">{t('monitors.weeklyBrief')}</p>
          <div className="flex animate-pulse flex-col gap-2">
            {[0, 1, 2, 3].map((n) => (
              <div key={n} className="h-3 w-full rounded bg-vale-border/15" />
            ))}
          </div>
        </div>
      </div>
    </div>
  );
}
