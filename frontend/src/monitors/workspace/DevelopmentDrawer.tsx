import type { ReactNode } from 'react';
import { EvidenceRow } from '@/feed';
import { Avatar, Drawer, cn, focusRing } from '@/kit';
import { MISSING_TIME, formatMonthDayTime, useTranslation } from '@/i18n';
import type { DevelopmentRecord, DevelopmentUpdate } from '@/monitorModel';
import { DevelopmentShareButton } from '@/share';
import { sourceLine } from './sources';

export interface DevelopmentDrawerProps {
  open: boolean;
  onClose: () => void;
  monitorId: string;
  monitorTitle: string;
  development: DevelopmentRecord | null | undefined;
  viewerTz: string;
  /** Draws one evidence entry's content; the feed item's evidence row when left out. */
  renderEvidence?: (feedItemId: string, monitorId: string) => ReactNode;
  /** Extra controls at the header's right while a development is shown (sharing). */
  headerExtra?: (development: DevelopmentRecord) => ReactNode;
}

function timeValue(update: DevelopmentUpdate): number {
  const ms = Date.parse(update.at);
  return Number.isFinite(ms) ? ms : Number.NEGATIVE_INFINITY;
}

/** Oldest first; an unreadable time counts as the oldest. The sort is stable for equal times. */
export function updatesOldestFirst(updates: readonly DevelopmentUpdate[] | undefined): DevelopmentUpdate[] {
  return [...(updates ?? [])].sort((a, b) => {
    const d = timeValue(a) - timeValue(b);
    return Number.isNaN(d) ? 0 : d;
  });
}

export const evidenceElementId = (feedItemId: string) => `development-evidence-${feedItemId}`;

export function DevelopmentDrawer({
  open,
  onClose,
  monitorId,
  monitorTitle,
  development,
  viewerTz,
  renderEvidence,
  headerExtra,
}: DevelopmentDrawerProps) {
  const { t } = useTranslation();
  const line = development ? sourceLine(development) : null;
  const evidence = development?.evidenceItemIds ?? [];
  const updates = updatesOldestFirst(development?.updates);
  const summary = development?.summary?.trim() ?? '';

  const scrollToEvidence = (feedItemId: string) => {
    document.getElementById(evidenceElementId(feedItemId))?.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
  };

  return (
    <Drawer
      open={open}
      onClose={onClose}
      panelClassName="sm:max-w-[32rem] md:max-w-[32rem]"
      title={development?.title || t('monitors.developmentDetailTitle')}
      description={
        line?.primaryName
          ? t('monitors.evidenceDrawerStateDesc', { count: evidence.length, title: line.primaryName })
          : t('monitors.developmentDetailTitle')
      }
      headerExtra={
        development ? (
          <>
            <DevelopmentShareButton development={development} monitorTitle={monitorTitle} viewerTz={viewerTz} />
            {headerExtra?.(development)}
          </>
        ) : undefined
      }
    >
      {development ? (
        <div className="flex flex-col gap-5 text-sm">
          {line?.primaryName ? (
            <div className="flex items-center gap-2 text-vale-muted">
              <Avatar
                name={line.primaryName}
                src={development.primarySourceAvatarUrl ?? line.shown[0]?.avatarUrl}
                size="xs"
              />
              <span className="truncate">{line.primaryName}</span>
            </div>
          ) : null}
          {summary ? <p className="leading-relaxed break-words whitespace-pre-line text-vale-text">{summary}</p> : null}
          {updates.length > 0 ? (
            <section aria-labelledby="development-beats">
              <h3 id="development-beats" className="mb-2 font-serif text-sm font-semibold text-vale-text">
                {t('monitors.developmentBeatsTitle')}
              </h3>
              <ol className="flex flex-col gap-1.5">
                {updates.map((update, index) => {
                  const feedItemId = update.feedItemId;
                  const content = (
                    <>
                      <span className="w-20 shrink-0 text-xs text-vale-muted tabular-nums">
                        {formatMonthDayTime(update.at, viewerTz)}
                      </span>
                      <span
                        className={cn(
                          'min-w-0 flex-1 break-words',
                          feedItemId && 'underline decoration-vale-border/60 decoration-dotted underline-offset-4',
                        )}
                      >
                        {update.title?.trim() || MISSING_TIME}
                      </span>
                    </>
                  );
                  return (
                    <li key={`${update.at}:${index}`}>
                      {feedItemId ? (
                        <button
                          type="button"
                          onClick={() => scrollToEvidence(feedItemId)}
                          className={cn('flex w-full gap-2 rounded-sm text-left hover:text-vale-accent', focusRing)}
                        >
                          {content}
                        </button>
                      ) : (
                        <div className="flex gap-2">{content}</div>
                      )}
                    </li>
                  );
                })}
              </ol>
            </section>
          ) : null}
          <section aria-labelledby="development-sources">
            <h3 id="development-sources" className="mb-2 font-serif text-sm font-semibold text-vale-text">
              {t('monitors.developmentSourcesTitle')}
            </h3>
            {evidence.length === 0 ? (
              <p className="text-vale-muted">{t('monitors.evidenceEmpty')}</p>
            ) : (
              <ol className="flex flex-col gap-2">
                {evidence.map((feedItemId, index) => (
                  <li key={`${feedItemId}:${index}`} id={evidenceElementId(feedItemId)} className="flex gap-2">
                    <span className="shrink-0 text-xs text-vale-muted tabular-nums">
                      {t('monitors.evidenceDrawerItemIndex', { index: index + 1 })}
                    </span>
                    <div className="min-w-0 flex-1">
                      {renderEvidence ? (
                        renderEvidence(feedItemId, monitorId)
                      ) : (
                        <EvidenceRow feedItemId={feedItemId} monitorId={monitorId} />
                      )}
                    </div>
                  </li>
                ))}
              </ol>
            )}
          </section>
        </div>
      ) : null}
    </Drawer>
  );
}
