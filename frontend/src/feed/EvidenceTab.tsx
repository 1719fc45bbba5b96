import { Newspaper } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { serviceMessage } from '@/api';
import { MonitorQualityFeedbackDialog, type FeedbackInit } from '@/feedback';
import { Timeline, TimelineItem } from '@/kit';
import { splitDateTime, translate, useTranslation } from '@/i18n';
import { keepPreviousData, useQuery } from '@/query';
import { EVIDENCE_PAGE_SIZE, type FeedItemRecord } from './model';
import { EvidenceTimelineRow } from './EvidenceTimelineRow';
import { monitorItemsQueryOptions } from './queries';
import { DrawnMark } from '@/layout';

export interface EvidencePager {
  page: number;
  totalPages: number;
  loading: boolean;
  onPrev: () => void;
  onNext: () => void;
}

export interface EvidenceTabProps {
  monitorId: string;
  intelligenceReady: boolean;
  /** The tab frame's text while the monitor is not ready. */
  notReadyText: string;
  recentHours: string;
  timeZone: string;
  /** Told the list total after every load (0 while not ready or after a failure). */
  onTotal?: (total: number) => void;
  renderPager: (pager: EvidencePager) => ReactNode;
}

export function feedbackForItem(monitorId: string, item: FeedItemRecord, recentHours: string): FeedbackInit {
  const hours = Number(recentHours);
  return {
    monitorId,
    defaultCategory: 'false_positive',
    subjectType: 'feed_item',
    sourceSurface: 'timeline_evidence',
    feedItemId: item.id,
    ...(item.clusterId ? { clusterId: item.clusterId } : {}),
    ...(typeof item.relevanceScore === 'number' && Number.isFinite(item.relevanceScore)
      ? { relevanceScore: item.relevanceScore }
      : {}),
    ...(Number.isFinite(hours) && hours > 0 ? { recentHours: hours } : {}),
  };
}

/** The monitor's matched items over its window, 30 a page; placed inside the tab frame, which gives its inputs. */
export function EvidenceTab(props: EvidenceTabProps) {
  // A new monitor starts again from page 1.
  return <EvidenceTabBody key={props.monitorId} {...props} />;
}

function EvidenceTabBody({
  monitorId,
  intelligenceReady,
  notReadyText,
  recentHours,
  timeZone,
  onTotal,
  renderPager,
}: EvidenceTabProps) {
  const { t } = useTranslation();
  const [page, setPage] = useState(1);
  const [feedback, setFeedback] = useState<FeedbackInit | null>(null);
  const query = useQuery({
    ...monitorItemsQueryOptions(monitorId, page, recentHours),
    enabled: intelligenceReady,
    // The list shown stays until the next page arrives, so paging does not flash an empty list.
    placeholderData: keepPreviousData,
  });
  const failure = query.error;
  const load = {
    items: failure ? [] : query.data?.items,
    total: failure ? 0 : (query.data?.total ?? 0),
    error: failure ? serviceMessage(failure) || translate('common.loadFailed') : '',
  };
  const settledTotal = query.isSuccess && !query.isPlaceholderData ? query.data.total : 0;
  const settled = !intelligenceReady || query.isError || (query.isSuccess && !query.isPlaceholderData);
  useEffect(() => {
    if (settled) onTotal?.(settledTotal);
  }, [settled, settledTotal, onTotal]);

  const items = intelligenceReady ? load.items : [];
  const total = intelligenceReady ? load.total : 0;
  const loading = intelligenceReady && (query.isPending || query.isPlaceholderData);
  const totalPages = Math.max(1, Math.ceil(total / EVIDENCE_PAGE_SIZE));

  let body;
  if (!intelligenceReady) {
    body = (
      <div className="flex flex-col items-center gap-3 py-16 text-center text-sm text-vale-muted">
        <Newspaper size={40} aria-hidden="true" className="opacity-30" />
        <p>{notReadyText}</p>
      </div>
    );
  } else if (items === undefined) {
    body = <p className="py-8 text-center text-sm text-vale-muted">{t('common.loading')}</p>;
  } else if (items.length === 0) {
    body = load.error ? null : <p className="py-12 text-center text-sm text-vale-muted">{t('monitors.noItems')}</p>;
  } else {
    body = (
      <Timeline aria-label={t('monitors.evidenceLibrary')}>
        {items.map((item) => {
          const parts = splitDateTime(item.publishedAt, timeZone);
          return (
            <TimelineItem
              key={item.id}
              stamp={
                parts ? (
                  <>
                    <span className="block">{parts.date}</span>
                    <span className="block">{parts.time}</span>
                  </>
                ) : (
                  t('datetime.unknown')
                )
              }
            >
              <EvidenceTimelineRow
                item={item}
                monitorId={monitorId}
                timeZone={timeZone}
                onReport={(reported) => setFeedback(feedbackForItem(monitorId, reported, recentHours))}
              />
            </TimelineItem>
          );
        })}
      </Timeline>
    );
  }

  return (
    <div className="flex flex-1 flex-col md:min-h-0">
      {load.error && intelligenceReady ? (
        <p role="alert" className="mb-2 text-sm text-vale-danger">
          {load.error}
        </p>
      ) : null}
      <div className="flex-1 pr-1 md:min-h-0 md:overflow-y-auto" data-testid="evidence-scroll">
        <DrawnMark tab="evidence" />
        {body}
      </div>
      {intelligenceReady && !load.error
        ? renderPager({
            page,
            totalPages,
            loading,
            onPrev: () => setPage((p) => Math.max(1, p - 1)),
            onNext: () => setPage((p) => Math.min(totalPages, p + 1)),
          })
        : null}
      <MonitorQualityFeedbackDialog open={feedback !== null} init={feedback} onClose={() => setFeedback(null)} />
    </div>
  );
}
