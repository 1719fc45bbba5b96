import { useMemo, useState } from 'react';
import { MonitorQualityFeedbackDialog, type FeedbackInit } from '@/feedback';
import {
  isBaselineCatchingUp,
  isBriefIncomplete,
  isMonitorInitializing,
  type DevelopmentSort,
  type MonitorRecord,
} from '@/monitorModel';
import {
  availableIntelTabs,
  MonitorHeaderActions,
  PagePanel,
  shownMonitors,
  useMonitorWorkspace,
  useViewerTz,
} from '@/monitors/workspace';
import { lastUpdatedTime, topKeywords } from './brief';
import { BriefSection } from './BriefSection';
import { DevelopmentsSection } from './DevelopmentsSection';
import { KeywordChips, OverviewMeta } from './OverviewMeta';
import { CreationHints, InitializingNotice } from './parts';
import { CoverageEmpty, EmptyOverview, LoadingLine, MissingMonitor, OverviewPlaceholder } from './placeholders';
import { refreshInterval, useDecisionsCount, useOverviewDevelopments } from './queries';
import { useOverviewIntelligence } from './useOverviewIntelligence';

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

/** Failed monitors out, newest first. */
export function visibleMonitors(rows: MonitorRecord[] | undefined): MonitorRecord[] {
  return shownMonitors(rows).sort((a, b) => (Date.parse(b.createdAt) || 0) - (Date.parse(a.createdAt) || 0));
}

/** One monitor's overview: its brief, developments and the ways into its tabs. */
export function OverviewBody({ id }: { id: string }) {
  const { rows, listError } = useMonitorWorkspace();
  const viewerTz = useViewerTz();
  const row = rows?.find((r) => r.id === id);
  const [sort, setSort] = useState<DevelopmentSort>('updated');
  const [feedback, setFeedback] = useState<FeedbackInit | null>(null);

  const { intelligence, running, refreshing, pageError } = useOverviewIntelligence(id, row);
  const catchingUp = isBaselineCatchingUp(row?.baselineStatus);
  const initializing = isMonitorInitializing(row?.createStatus, intelligence?.intelligenceReady);
  const processing = row?.createStatus === 'processing';
  const following = !!intelligence?.monitorId && !initializing;

  const developmentsQuery = useOverviewDevelopments(
    id,
    sort,
    following,
    refreshing && catchingUp ? refreshInterval(intelligence, catchingUp) : false,
  );
  const developments = developmentsQuery.data?.items ?? (developmentsQuery.isError ? NO_DEVELOPMENTS : undefined);
  const total = developmentsQuery.data?.total ?? 0;
  const gateCount = useDecisionsCount(id, following && availableIntelTabs.includes('decisions'));
  const chips = useMemo(() => topKeywords(row?.entities, row?.keywords), [row?.entities, row?.keywords]);
  const errorLine = listError || pageError?.text || '';

  if (!row) {
    if (running && !pageError) return <LoadingLine />;
    if (visibleMonitors(rows).length === 0) return <EmptyOverview error={errorLine} invalid />;
    return <MissingMonitor creationError={pageError?.kind === 'creation' ? pageError.text : null} />;
  }

  const description = row.description?.trim() ?? '';
  const coverageEmpty =
    intelligence !== undefined &&
    developments !== undefined &&
    developments.length === 0 &&
    !isBriefIncomplete(intelligence) &&
    intelligence.weeklyBrief.length === 0 &&
    !catchingUp;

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
        <OverviewMeta
          id={id}
          row={row}
          updatedAt={lastUpdatedTime(intelligence, developments?.[0], row)}
          viewerTz={viewerTz}
          gateCount={gateCount}
          evidenceReady={intelligence.intelligenceReady === true}
          onFeedback={() => setFeedback(overviewFeedbackInit(id))}
        />
        {description ? <p className="mt-3 text-sm leading-relaxed text-vale-text/85">{description}</p> : null}
        <KeywordChips chips={chips} />
        {coverageEmpty ? (
          <CoverageEmpty onRequestSource={() => setFeedback(overviewFeedbackInit(id, true))} />
        ) : (
          <div className="mt-5 flex flex-col gap-6 xl:min-h-0 xl:flex-1 xl:flex-row xl:gap-0">
            <DevelopmentsSection
              id={id}
              row={row}
              developments={developments}
              total={total}
              sort={sort}
              onSort={setSort}
              catchingUp={catchingUp}
              viewerTz={viewerTz}
            />
            <BriefSection
              row={row}
              intelligence={intelligence}
              developments={developments}
              catchingUp={catchingUp}
              viewerTz={viewerTz}
            />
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
