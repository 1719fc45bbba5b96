import { useEffect, useState } from 'react';
import { Avatar, cn } from '@/kit';
import { useTranslation } from '@/i18n';
import { getFeedItem } from './model';
import { FeedItemLink } from './pieces';

export interface EvidenceRowProps {
  feedItemId: string;
  monitorId?: string | null;
  showSummary?: boolean;
}

type RowState =
  | { key: string; state: 'loading' }
  | { key: string; state: 'ready'; title: string; summary: string; source: string; avatar: string | null }
  | { key: string; state: 'unavailable' };

/** One feed item by id, compact; an item that is gone still opens the reader, which says so. */
export function EvidenceRow({ feedItemId, monitorId, showSummary = false }: EvidenceRowProps) {
  const { t } = useTranslation();
  const key = `${feedItemId}\n${monitorId ?? ''}`;
  const [row, setRow] = useState<RowState>({ key, state: 'loading' });
  const shown: RowState = row.key === key ? row : { key, state: 'loading' };

  useEffect(() => {
    let alive = true;
    getFeedItem(feedItemId, monitorId).then(
      (item) => {
        if (!alive) return;
        const title = typeof item?.title === 'string' ? item.title.trim() : '';
        setRow(
          title
            ? {
                key,
                state: 'ready',
                title,
                summary: item.summary?.trim() ?? '',
                source: item.sourceDisplayName?.trim() ?? '',
                avatar: item.sourceAvatarUrl ?? null,
              }
            : { key, state: 'unavailable' },
        );
      },
      () => alive && setRow({ key, state: 'unavailable' }),
    );
    return () => {
      alive = false;
    };
  }, [key, feedItemId, monitorId]);

  if (shown.state === 'loading') {
    return (
      <div aria-busy="true" className="flex animate-pulse flex-col gap-1.5" data-testid="evidence-row-loading">
        <span className="sr-only" role="status">
          {t('common.loading')}
        </span>
        <div className="flex items-center gap-1.5" aria-hidden="true">
          <span className="size-2 rounded-full bg-vale-border/30" />
          <span className="h-2.5 w-16 rounded bg-vale-border/25" />
        </div>
        <div aria-hidden="true" className="h-3.5 w-[72%] rounded bg-vale-border/25" />
        {showSummary ? <div aria-hidden="true" className="h-3 w-[88%] rounded bg-vale-border/15" /> : null}
      </div>
    );
  }

  const ready = shown.state === 'ready' ? shown : null;
  return (
    <div className="flex min-w-0 flex-col gap-1" data-testid="evidence-row">
      {ready?.source ? (
        <div className="flex items-center gap-1.5 text-xs text-vale-muted">
          <Avatar name={ready.source} src={ready.avatar} size="xs" />
          <span className="truncate">{ready.source}</span>
        </div>
      ) : null}
      <FeedItemLink
        feedItemId={feedItemId}
        monitorId={monitorId}
        className={cn('text-sm', ready ? 'text-vale-text' : 'text-vale-muted')}
      >
        {ready ? ready.title : t('monitors.developments.evidenceUnavailable')}
      </FeedItemLink>
      {showSummary && ready?.summary ? (
        <p className="line-clamp-3 text-xs break-words text-vale-muted">{ready.summary}</p>
      ) : null}
    </div>
  );
}
