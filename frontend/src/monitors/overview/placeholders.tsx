import { Link } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { buttonClasses, cn, focusRing } from '@/kit';
import { availableIntelTabs } from '@/monitors/workspace';
import { paths } from '@/paths';

/** No monitor to show: none yet, or the one asked for is not known. */
export function EmptyOverview({ error, invalid }: { error: string; invalid: boolean }) {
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

/** A monitor the list does not hold while others are listed: why, and the way to the Watchdesk. */
export function MissingMonitor({ creationError }: { creationError: string | null }) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col items-start gap-2 p-6">
      <p role="alert" className="text-sm text-vale-danger">
        {creationError ?? t('monitors.invalidId')}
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

export function LoadingLine() {
  const { t } = useTranslation();
  return <p className="flex flex-1 items-center justify-center p-8 text-sm text-vale-muted">{t('common.loading')}</p>;
}

export function RowsPlaceholder() {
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

/** The page's outline while its first brief is on its way. */
export function OverviewPlaceholder({ description }: { description: string }) {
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

/** Neither developments nor a brief yet: the way to ask for more sources. */
export function CoverageEmpty({ onRequestSource }: { onRequestSource: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="mx-auto mt-10 max-w-md rounded-md border border-vale-border/25 bg-vale-surface/70 p-6 text-center">
      <p className="font-serif text-base font-semibold text-vale-text">{t('monitors.coverageEmpty.title')}</p>
      <p className="mt-2 text-sm text-vale-muted">{t('monitors.coverageEmpty.body')}</p>
      <button type="button" onClick={onRequestSource} className={buttonClasses('outline', 'md', 'mt-4')}>
        {t('monitors.coverageCard.ctaFeedback')}
      </button>
    </div>
  );
}
