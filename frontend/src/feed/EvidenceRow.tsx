import { Avatar, cn } from '@/kit';
import { useTranslation } from '@/i18n';
import { useQuery } from '@/query';
import type { FeedItemRecord } from './model';
import { FeedItemLink } from './pieces';
import { feedItemQueryOptions } from './queries';

export interface EvidenceRowProps {
  feedItemId: string;
  monitorId?: string | null;
  showSummary?: boolean;
  /**
   * Texts the screen already shows beside the row (a heading, a body, a
   * source): a field of the item that repeats one of them is left out, and a
   * repeated title leaves the link with the reader's name instead.
   */
  alreadyShown?: ReadonlyArray<string | null | undefined>;
}

const sameText = (text: string) => text.replace(/\s+/g, ' ').trim().toLowerCase();

type RowState =
  | { state: 'loading' }
  | { state: 'ready'; title: string; summary: string; source: string; avatar: string | null }
  | { state: 'unavailable' };

function rowState(item: FeedItemRecord | null | undefined): RowState {
  const title = typeof item?.title === 'string' ? item.title.trim() : '';
  if (!item || !title) return { state: 'unavailable' };
  return {
    state: 'ready',
    title,
    summary: item.summary?.trim() ?? '',
    source: item.sourceDisplayName?.trim() ?? '',
    avatar: item.sourceAvatarUrl ?? null,
  };
}

/** One feed item by id, compact; an item that is gone still opens the reader, which says so. */
export function EvidenceRow({ feedItemId, monitorId, showSummary = false, alreadyShown = [] }: EvidenceRowProps) {
  const { t } = useTranslation();
  const shownTexts = new Set(alreadyShown.flatMap((text) => (text ? [sameText(text)] : [])));
  const isNew = (text: string) => text !== '' && !shownTexts.has(sameText(text));
  const load = useQuery(feedItemQueryOptions(feedItemId, monitorId));
  const shown: RowState = load.isPending ? { state: 'loading' } : rowState(load.data);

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
      {ready && isNew(ready.source) ? (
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
        {ready
          ? isNew(ready.title)
            ? ready.title
            : t('feed.readerTitle')
          : t('monitors.developments.evidenceUnavailable')}
      </FeedItemLink>
      {showSummary && ready && isNew(ready.summary) && sameText(ready.summary) !== sameText(ready.title) ? (
        <p className="line-clamp-3 text-xs break-words text-vale-muted">{ready.summary}</p>
      ) : null}
    </div>
  );
}
