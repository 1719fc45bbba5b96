import { Link } from 'react-router-dom';
import { openExternalUrl } from '@/desktop';
import { Avatar, Button, Drawer, buttonClasses } from '@/kit';
import { formatRelativeWithStamp, useTranslation } from '@/i18n';
import { paths } from '@/paths';
import { useQuery } from '@/query';
import { ClusterHint } from './ClusterHint';
import { useUserTimeZone } from './model';
import { ContentRoleBadge, TranslateIconToggle, TranslateTextToggle } from './pieces';
import { feedItemQueryOptions } from './queries';
import { readerStore } from './readerStore';
import { useFeedItemTranslation } from './useFeedItemTranslation';

function isWebLink(link: string | null | undefined): link is string {
  if (!link) return false;
  try {
    const { protocol } = new URL(link.trim());
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

/** The reader drawer itself, loaded the first time a screen opens the reader. */
export function ReaderDrawer() {
  const { t } = useTranslation();
  const timeZone = useUserTimeZone();
  const open = readerStore((s) => s.open);
  const feedItemId = readerStore((s) => s.feedItemId);
  const storeMonitorId = readerStore((s) => s.monitorId);
  const closeReader = readerStore((s) => s.closeReader);
  const asking = open && !!feedItemId;
  // An answer for another item or an earlier opening is never shown.
  const load = useQuery({ ...feedItemQueryOptions(feedItemId ?? '', storeMonitorId), enabled: asking });
  const shown = { item: asking ? (load.data ?? undefined) : undefined, failed: asking && load.isError };
  const item = shown.item;
  const translation = useFeedItemTranslation(asking ? feedItemId : null);

  const monitorId = storeMonitorId || item?.monitorId || null;
  const source = item?.sourceDisplayName?.trim() ?? '';
  const time = item ? formatRelativeWithStamp(item.publishedAt, timeZone) : null;
  const description = item
    ? [source, item.monitorTitle?.trim() ?? '', item.publishedAt ? (time?.display ?? '') : '']
        .filter((part) => part !== '')
        .join(' · ')
    : undefined;
  const summary = item ? translation.summary(item.summary ?? '').trim() : '';
  const link = item?.link;

  let body;
  if (shown.failed) body = <p className="text-sm text-vale-danger">{t('feed.readerLoadFailed')}</p>;
  else if (!item) body = <p className="text-sm text-vale-muted">{t('common.loading')}</p>;
  else
    body = (
      <article className="flex flex-col gap-4">
        <div className="flex items-center gap-2 text-sm text-vale-muted">
          <Avatar name={source} src={item.sourceAvatarUrl} size="sm" />
          <span className="min-w-0 truncate text-vale-text">{source || t('sources.unnamed')}</span>
          <ContentRoleBadge role={item.social?.contentRole} />
          <span>·</span>
          <time title={time?.absolute}>{time?.display}</time>
          <span className="ml-auto">
            <TranslateIconToggle translation={translation} />
          </span>
        </div>
        <h3
          className="font-serif text-xl leading-snug font-semibold break-words text-vale-text"
          data-testid="reader-title"
        >
          {translation.title(item.title ?? '')}
        </h3>
        <div
          className="rounded-md border border-vale-border/20 bg-vale-surface-high/20 px-4 py-3 text-sm leading-relaxed break-words whitespace-pre-line text-vale-text"
          data-testid="reader-summary"
        >
          {summary || <span className="text-vale-muted">{t('feed.readerNoSummary')}</span>}
        </div>
        <ClusterHint item={item} monitorId={monitorId} />
      </article>
    );

  return (
    <Drawer
      open={open && !!feedItemId}
      onClose={closeReader}
      panelClassName="md:max-w-[42rem]"
      title={t('feed.readerTitle')}
      description={description || undefined}
      footer={
        item && !shown.failed ? (
          <div className="flex flex-wrap items-center gap-2">
            {monitorId ? (
              <Link
                to={paths.monitorOverview(monitorId)}
                onClick={closeReader}
                className={buttonClasses('ghost', 'sm', 'text-vale-on-accent')}
              >
                {t('notifications.openTimeline')}
              </Link>
            ) : null}
            {isWebLink(link) ? (
              <Button
                variant="ghost"
                size="sm"
                className="text-vale-on-accent"
                onClick={() => void openExternalUrl(link)}
              >
                {t('notifications.openSource')}
              </Button>
            ) : null}
            <TranslateTextToggle translation={translation} className="ml-auto text-vale-on-accent" />
          </div>
        ) : undefined
      }
    >
      {body}
    </Drawer>
  );
}
