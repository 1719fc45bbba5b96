import { useMemo, useState } from 'react';
import { useTranslation } from '@/i18n';
import { cn, focusRing } from '@/kit';
import {
  isBriefIncomplete,
  type DevelopmentRecord,
  type MonitorIntelligence,
  type MonitorRecord,
} from '@/monitorModel';
import { CatchingUpNote, useWideLayout } from '@/monitors/workspace';
import { ReportCard } from '@/reports';
import { briefWindowLabel, keyChanges } from './brief';
import { BriefParagraph, ChangeTypeBanner } from './parts';

export interface BriefSectionProps {
  row: MonitorRecord;
  intelligence: MonitorIntelligence;
  /** The banner lists the page's key changes once they arrive. */
  developments: DevelopmentRecord[] | undefined;
  catchingUp: boolean;
  viewerTz: string;
}

/** The weekly brief with its report card, window label and change banner. */
export function BriefSection({ row, intelligence, developments, catchingUp, viewerTz }: BriefSectionProps) {
  const { t } = useTranslation();
  const wide = useWideLayout();
  const [expanded, setExpanded] = useState(false);
  const changes = useMemo(() => keyChanges(developments), [developments]);
  const incomplete = isBriefIncomplete(intelligence);
  const windowLabel = briefWindowLabel(intelligence.briefMeta);
  const paragraphs = intelligence.weeklyBrief;
  const meta = intelligence.briefMeta;
  const collapsible = !wide && !incomplete && paragraphs.length > 0;
  const collapsed = collapsible && !expanded;

  return (
    <section
      aria-labelledby="overview-brief"
      className="flex flex-col xl:min-h-0 xl:flex-1 xl:border-l xl:border-dashed xl:border-vale-border/40 xl:pl-6"
    >
      <ReportCard slug={row.publicReportSlug} generatedAt={row.publicReportGeneratedAt} timeZone={viewerTz} />
      <header className="mb-3 flex flex-wrap items-center gap-x-3 gap-y-1">
        <h2 id="overview-brief" className="font-serif text-base font-semibold text-vale-text">
          {t('monitors.weeklyBrief')}
        </h2>
        <span className="text-xs text-vale-muted">{t(windowLabel.key, windowLabel.params)}</span>
        {collapsible ? (
          <button
            type="button"
            aria-expanded={expanded}
            onClick={() => setExpanded((v) => !v)}
            className={cn('ml-auto text-xs font-semibold text-vale-accent hover:underline', focusRing)}
          >
            {t(expanded ? 'common.collapse' : 'common.expandFull')}
          </button>
        ) : null}
      </header>
      <div
        className={cn(!collapsed && 'pr-1 xl:min-h-0 xl:flex-1 xl:overflow-y-auto')}
        data-testid="weekly-brief"
        // Keyboard users scroll the brief too.
        tabIndex={collapsed ? undefined : 0}
      >
        {catchingUp ? <CatchingUpNote brief /> : null}
        {incomplete ? (
          <p className="text-sm text-vale-muted italic">{t('monitors.briefComputing')}</p>
        ) : (
          <>
            {meta?.changeType ? (
              <ChangeTypeBanner
                changeType={meta.changeType}
                changes={changes.length > 0 ? changes : (meta.keyChanges ?? [])}
              />
            ) : null}
            {collapsed ? (
              paragraphs[0] !== undefined ? (
                <BriefParagraph text={paragraphs[0]} className="line-clamp-3" />
              ) : null
            ) : (
              <div className="flex flex-col gap-3" data-testid="brief-paragraphs">
                {paragraphs.map((paragraph, index) => (
                  <BriefParagraph key={index} text={paragraph} />
                ))}
              </div>
            )}
          </>
        )}
      </div>
    </section>
  );
}
