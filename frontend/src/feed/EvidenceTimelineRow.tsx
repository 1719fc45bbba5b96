import { useState } from 'react';
import { Avatar, Button, cn } from '@/kit';
import { formatRelativeWithStamp, useTranslation } from '@/i18n';
import { ClusterHint } from './ClusterHint';
import { CLAMPED_LINES, isLongSummary, relevancePercent, type FeedItemRecord } from './model';
import { ContentRoleBadge, FeedItemLink, TranslateIconToggle } from './pieces';
import { useFeedItemTranslation } from './useFeedItemTranslation';

export interface EvidenceTimelineRowProps {
  item: FeedItemRecord;
  monitorId: string;
  timeZone: string;
  onReport: (item: FeedItemRecord) => void;
}

export function EvidenceTimelineRow({ item, monitorId, timeZone, onReport }: EvidenceTimelineRowProps) {
  const { t } = useTranslation();
  const translation = useFeedItemTranslation(item.id);
  const source = item.sourceDisplayName?.trim() ?? '';
  const time = formatRelativeWithStamp(item.publishedAt, timeZone);
  const percent = relevancePercent(item.relevanceScore);
  const title = translation.title(item.title ?? '').trim() || '—';
  const summary = translation.summary(item.summary ?? '').trim();
  const long = isLongSummary(summary);
  // The expansion belongs to one text: another item or the other language starts collapsed.
  const expansionKey = `${item.id}\n${translation.showTranslation ? 'translated' : 'original'}`;
  const [expandedFor, setExpandedFor] = useState<string | null>(null);
  const expanded = expandedFor === expansionKey;

  return (
    <article className="flex min-w-0 flex-col gap-1.5" data-testid="evidence-item">
      {/* Wraps on a narrow column, so that the relevance and the translation
          toggle move under the byline instead of past the edge. */}
      <header className="flex min-w-0 flex-wrap items-center gap-x-2 gap-y-1 text-xs text-vale-muted">
        <Avatar name={source} src={item.sourceAvatarUrl} size="sm" />
        <span className="min-w-0 truncate text-vale-text">{source || t('sources.unnamed')}</span>
        <ContentRoleBadge role={item.social?.contentRole} />
        <span>·</span>
        <time title={time.absolute} className="whitespace-nowrap">
          {time.display}
        </time>
        {time.absolute ? <span className="hidden tabular-nums md:inline">{time.absolute}</span> : null}
        <span className="ml-auto flex shrink-0 items-center gap-1">
          {percent !== null ? (
            <span className="tabular-nums">{t('monitors.relevanceLabel', { score: percent })}</span>
          ) : null}
          <TranslateIconToggle translation={translation} />
        </span>
      </header>
      <FeedItemLink
        feedItemId={item.id}
        monitorId={monitorId}
        className="font-serif text-base leading-snug font-semibold text-vale-text"
      >
        {title}
      </FeedItemLink>
      {summary ? (
        <div>
          <p
            className={cn(
              'text-sm leading-relaxed break-words whitespace-pre-line text-vale-text/85',
              long && !expanded && 'line-clamp-3',
            )}
            data-clamped={long && !expanded ? CLAMPED_LINES : undefined}
          >
            {summary}
          </p>
          {long ? (
            <Button
              variant="link"
              size="xs"
              className="text-xs"
              aria-expanded={expanded}
              onClick={() => setExpandedFor(expanded ? null : expansionKey)}
            >
              {t(expanded ? 'common.collapse' : 'common.expandFull')}
            </Button>
          ) : null}
        </div>
      ) : null}
      <ClusterHint item={item} monitorId={monitorId} />
      <div>
        <button
          type="button"
          onClick={() => onReport(item)}
          className="rounded-sm text-xs text-vale-muted underline underline-offset-2 hover:text-vale-danger"
        >
          {t('feedback.monitorQuality.actionReport')}
        </button>
      </div>
    </article>
  );
}
