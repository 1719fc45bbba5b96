import { useId } from 'react';
import { Link } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { Button, buttonClasses, cn } from '@/kit';
import { monitorOverviewPath, spineIntensity, type OfficialMonitorEntry } from '@/monitorModel';
import { ReportShortLink } from '@/reports';
import { TopicSpine } from '@/monitors/workspace';
import { OFFICIAL_WINDOW_SIZE } from './selection';

export type OfficialCatalogVariant = 'inline' | 'rail';

export interface OfficialCatalogProps {
  /** The entries of the current window. */
  entries: OfficialMonitorEntry[];
  loading: boolean;
  inFlightId: string | null;
  onSubscribe: (id: string) => void;
  /** Offered only when the catalogue holds more entries than one window. */
  onShuffle?: () => void;
  canShuffle: boolean;
  total: number;
  variant?: OfficialCatalogVariant;
}

/** The official topics a user may subscribe to, beside or under the user's own monitors. */
export function OfficialCatalog({
  entries,
  loading,
  inFlightId,
  onSubscribe,
  onShuffle,
  canShuffle,
  total,
  variant = 'inline',
}: OfficialCatalogProps) {
  const { t } = useTranslation();
  const titleId = useId();
  const rail = variant === 'rail';

  if (entries.length === 0 && !loading) return null;

  const box = cn('flex flex-col', rail ? 'h-full min-h-0' : '');
  const heading = (
    <div>
      <div className="flex items-baseline justify-between gap-3">
        {/* The count stands beside the heading, not in it: inside, a screen reader reads the two as one word. */}
        <div className="flex items-baseline gap-2">
          <h2 id={titleId} className="font-serif text-base font-semibold text-vale-text">
            {t('monitors.official.catalogTitle')}
          </h2>
          {entries.length > 0 ? (
            <span className="text-xs text-vale-muted tabular-nums" data-testid="catalog-count">
              {total}
            </span>
          ) : null}
        </div>
        {canShuffle && onShuffle && entries.length > 0 ? (
          <Button variant="link" className="text-xs" onClick={onShuffle}>
            {t('monitors.official.onboardingShuffle')}
          </Button>
        ) : null}
      </div>
      <p className="mt-1 text-xs text-vale-muted">{t('monitors.official.catalogDesc')}</p>
    </div>
  );

  if (entries.length === 0) {
    return (
      <section aria-labelledby={titleId} aria-busy="true" className={box} data-variant={variant}>
        {heading}
        <ul className="mt-3 flex flex-col gap-2" aria-hidden="true">
          {Array.from({ length: OFFICIAL_WINDOW_SIZE }, (_, i) => (
            <li key={i} className="h-11 animate-pulse rounded-md bg-vale-border/15" />
          ))}
        </ul>
      </section>
    );
  }

  return (
    <section aria-labelledby={titleId} className={box} data-variant={variant}>
      {heading}
      <ul className={cn('mt-3 flex flex-col divide-y divide-vale-border/20', rail && 'min-h-0 flex-1 overflow-y-auto')}>
        {entries.map((entry) => (
          <CatalogRow
            key={entry.id}
            entry={entry}
            rail={rail}
            busy={inFlightId === entry.id}
            onSubscribe={onSubscribe}
          />
        ))}
      </ul>
    </section>
  );
}

function CatalogRow({
  entry,
  rail,
  busy,
  onSubscribe,
}: {
  entry: OfficialMonitorEntry;
  rail: boolean;
  busy: boolean;
  onSubscribe: (id: string) => void;
}) {
  const { t } = useTranslation();
  const titleId = useId();
  const description = entry.description?.trim();
  return (
    <li className="flex items-center gap-3 py-2.5" data-official-id={entry.id}>
      <TopicSpine title={entry.title} intensity={spineIntensity(entry.heatIndex, entry.newLast24h, false)} />
      <div className="min-w-0 flex-1">
        <p id={titleId} className="line-clamp-2 text-sm font-medium text-vale-text" title={entry.title}>
          {entry.title}
        </p>
        {!rail && description ? <p className="truncate text-xs text-vale-muted">{description}</p> : null}
        <p className="mt-0.5 text-[11px] text-vale-muted tabular-nums">
          {entry.subscribed ? (
            <>
              <span className="text-vale-green-text">{t('monitors.official.subscribed')}</span>
              {' · '}
            </>
          ) : null}
          {t('monitors.official.metric24h', { count: entry.newLast24h ?? 0 })}
          {' · '}
          {entry.sourceCount} {t('monitors.col.sources')}
          {entry.publicReportSlug?.trim() ? (
            <>
              {' · '}
              <ReportShortLink slug={entry.publicReportSlug} generatedAt={entry.publicReportGeneratedAt} />
            </>
          ) : null}
        </p>
      </div>
      {entry.subscribed ? (
        <Link
          to={monitorOverviewPath(entry.id)}
          aria-describedby={titleId}
          className={buttonClasses('ghost', 'xs', 'shrink-0')}
        >
          {t('monitors.official.open')}
        </Link>
      ) : (
        <Button
          variant="outline"
          size="xs"
          className="shrink-0"
          aria-busy={busy}
          aria-describedby={titleId}
          onClick={() => {
            if (!busy) onSubscribe(entry.id);
          }}
        >
          {busy ? t('common.loading') : t('monitors.official.subscribe')}
        </Button>
      )}
    </li>
  );
}
