import { Clock, Tag } from 'lucide-react';
import { Link } from 'react-router-dom';
import { formatRelativeShort, useTranslation } from '@/i18n';
import { cn, focusRing } from '@/kit';
import { decisionsPath, developmentsPath, evidencePath, type MonitorRecord } from '@/monitorModel';
import { availableIntelTabs } from '@/monitors/workspace';
import type { KeywordChip } from './brief';

const linkClass = cn('font-semibold text-vale-accent hover:underline', focusRing);

export interface OverviewMetaProps {
  id: string;
  row: MonitorRecord;
  updatedAt: number | null;
  viewerTz: string;
  gateCount: number | undefined;
  evidenceReady: boolean;
  onFeedback: () => void;
}

/** When the monitor last changed and the ways into its tabs, with the feedback entry. */
export function OverviewMeta({
  id,
  row,
  updatedAt,
  viewerTz,
  gateCount,
  evidenceReady,
  onFeedback,
}: OverviewMetaProps) {
  const { t } = useTranslation();
  return (
    <>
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
        <Link to={developmentsPath(id)} className={linkClass}>
          {t('monitors.developments.tab')}
        </Link>
        {availableIntelTabs.includes('decisions') ? (
          <span>
            <Link to={decisionsPath(id)} className={linkClass}>
              {t('monitors.gateDecisions.tab')}
            </Link>
            {gateCount !== undefined && gateCount > 0 ? (
              <span className="ml-1 text-xs text-vale-muted">
                {t('monitors.gateDecisions.entryCount24h', { count: gateCount })}
              </span>
            ) : null}
          </span>
        ) : null}
        {availableIntelTabs.includes('evidence') && evidenceReady ? (
          <span>
            <Link to={evidencePath(id)} className={linkClass}>
              {t('monitors.evidenceLibrary')}
            </Link>
            <span className="ml-1 text-xs text-vale-muted">· {row.sourceIds?.length ?? 0}</span>
          </span>
        ) : null}
        <button
          type="button"
          onClick={onFeedback}
          className={cn('rounded-sm font-semibold text-vale-muted hover:text-vale-text hover:underline', focusRing)}
        >
          {t('feedback.monitorQuality.actionShort')}
        </button>
      </nav>
    </>
  );
}

/** The monitor's most named entities and keywords. */
export function KeywordChips({ chips }: { chips: readonly KeywordChip[] }) {
  const { t } = useTranslation();
  if (chips.length === 0) return null;
  return (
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
  );
}
