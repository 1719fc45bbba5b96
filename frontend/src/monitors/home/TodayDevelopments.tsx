import { ClipboardList } from 'lucide-react';
import { useMemo } from 'react';
import { Link } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { Avatar, cn, focusRing } from '@/kit';
import { groupByDay, monitorOverviewPath, zonedClock, type HomeFeedEntry } from '@/monitorModel';
import { entryTime, feedSourceLine } from './derive';
import { paths } from '@/paths';

interface Props {
  loading: boolean;
  hasMonitors: boolean;
  items: readonly HomeFeedEntry[];
  todayCount: number;
  timeZone: string;
}

const NO_TIME = '--';

function Placeholders() {
  return (
    <div className="flex flex-col gap-3" aria-hidden="true" data-testid="home-placeholders">
      {[0, 1, 2].map((index) => (
        <div key={index} className="h-20 animate-pulse rounded-md bg-vale-surface-high/35" />
      ))}
    </div>
  );
}

export function TodayDevelopments({ loading, hasMonitors, items, todayCount, timeZone }: Props) {
  const { t, language } = useTranslation();
  // Day labels are words of the current language; the grouping follows it.
  const groups = useMemo(() => groupByDay(items, entryTime, timeZone), [items, timeZone, language]); // eslint-disable-line react-hooks/exhaustive-deps

  let body;
  if (loading) body = <Placeholders />;
  else if (!hasMonitors)
    body = (
      <div className="rounded-md border border-dashed border-vale-border/35 px-4 py-6 text-center">
        <p className="text-sm text-vale-text">{t('home.briefNoMonitors')}</p>
        <Link
          to={paths.manageMonitors}
          className={cn(
            'mt-2 inline-block text-sm font-semibold text-vale-accent underline-offset-2 hover:underline',
            focusRing,
          )}
        >
          {t('home.goMonitors')}
        </Link>
      </div>
    );
  else if (items.length === 0)
    body = <p className="px-1 py-6 text-center text-sm text-vale-muted">{t('home.briefEmpty')}</p>;
  else
    body = (
      <div className="flex flex-col gap-4">
        {groups.map((group) => (
          <section key={group.day || 'undated'} aria-label={group.label || undefined}>
            {group.label ? (
              <p className="mb-2 font-serif text-xs font-semibold tracking-wide text-vale-muted">{group.label}</p>
            ) : null}
            <ol className="flex flex-col">
              {group.items.map((item, index) => (
                <FeedRow
                  key={`${item.id}:${index}`}
                  item={item}
                  timeZone={timeZone}
                  last={index === group.items.length - 1}
                />
              ))}
            </ol>
          </section>
        ))}
      </div>
    );

  return (
    <section aria-labelledby="home-developments" className="flex min-h-0 flex-1 flex-col">
      <h2
        id="home-developments"
        className="mb-3 flex items-center gap-2 font-serif text-base font-semibold text-vale-text"
      >
        <ClipboardList size={17} aria-hidden="true" className="text-vale-accent" />
        {loading ? (
          <>
            <span className="inline-block h-4 w-32 animate-pulse rounded bg-vale-surface-high/40" aria-hidden="true" />
            <span className="sr-only">{t('common.loading')}</span>
          </>
        ) : (
          t('home.todayCluesCount', { count: todayCount })
        )}
      </h2>
      <div className="-mx-1 min-h-0 flex-1 overflow-y-auto px-1" data-testid="home-developments">
        {body}
      </div>
    </section>
  );
}

function FeedRow({ item, timeZone, last }: { item: HomeFeedEntry; timeZone: string; last: boolean }) {
  const { t } = useTranslation();
  const source = feedSourceLine(item);
  return (
    <li className="relative grid grid-cols-[3rem_1rem_minmax(0,1fr)]" data-feed-item-id={item.id}>
      <span className="pt-3 text-right font-mono text-xs tabular-nums text-vale-muted">
        {zonedClock(entryTime(item), timeZone) ?? NO_TIME}
      </span>
      <span className="relative flex justify-center" aria-hidden="true">
        <span
          className={cn('absolute top-0 w-px border-l border-dashed border-vale-border/40', last ? 'h-4' : 'bottom-0')}
        />
        <span className="relative mt-3.5 size-2 rounded-full border-2 border-vale-accent bg-vale-surface" />
      </span>
      <Link
        to={monitorOverviewPath(item.monitorId)}
        className={cn('mb-2 block min-w-0 rounded-md px-3 py-2 transition-colors hover:bg-vale-surface/80', focusRing)}
      >
        <span className="mb-1 inline-block max-w-full truncate rounded-sm border border-vale-border/25 bg-vale-surface-high/30 px-1.5 py-0.5 text-[11px] font-medium text-vale-text">
          {item.monitorTitle}
        </span>
        <span className="block font-serif text-[15px] font-semibold leading-snug text-vale-text">{item.title}</span>
        <span className="mt-1.5 flex items-center gap-2 text-xs text-vale-muted">
          {source.shown.length > 0 ? (
            <span className="flex -space-x-1.5">
              {source.shown.map((preview, index) => (
                <Avatar
                  key={`${preview.sourceId}:${index}`}
                  name={preview.displayName}
                  src={preview.avatarUrl}
                  size="xs"
                  className="ring-1 ring-vale-surface"
                />
              ))}
            </span>
          ) : null}
          <span className="truncate">{source.name || t('monitors.developments.evidenceUnavailable')}</span>
          {source.more > 0 ? <span className="shrink-0 tabular-nums">+{source.more}</span> : null}
        </span>
      </Link>
    </li>
  );
}
