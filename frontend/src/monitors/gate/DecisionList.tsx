import { ChevronDown } from 'lucide-react';
import { Fragment, useEffect, useMemo, useRef, useState } from 'react';
import { Avatar, cn, focusRing, useMediaQuery } from '@/kit';
import { useTranslation } from '@/i18n';
import { dayKey, dayLabel, zonedClock } from '@/monitorModel';
import {
  actionLabel,
  decisionReason,
  decisionTime,
  gateReasonText,
  llmLine,
  stageLine,
  type GateDecisionRecord,
} from './reasons';

export const HIGHLIGHT_SCROLL_DELAY_MS = 80;

export interface DecisionListProps {
  decisions: readonly GateDecisionRecord[];
  viewerTz: string;
  emptyText: string;
  highlightAlertId?: string | null;
}

interface DayRun {
  day: string;
  label: string;
  items: GateDecisionRecord[];
}

/**
 * Newest first, except that the alert's decision leads: it was fetched because
 * it is not among the newest. A separator opens each run of one calendar day.
 */
export function decisionRuns(
  decisions: readonly GateDecisionRecord[],
  highlightedId: string | null,
  timeZone: string,
  now: number = Date.now(),
): DayRun[] {
  const at = (d: GateDecisionRecord) => {
    const ms = Date.parse(d.createdAt);
    return Number.isFinite(ms) ? ms : Number.NEGATIVE_INFINITY;
  };
  const sorted = [...decisions].sort((a, b) => at(b) - at(a));
  const lead = sorted.findIndex((d) => d.id === highlightedId);
  if (lead > 0) sorted.unshift(...sorted.splice(lead, 1));
  const runs: DayRun[] = [];
  for (const decision of sorted) {
    const day = dayKey(decision.createdAt, timeZone) ?? '';
    const last = runs.at(-1);
    if (last && last.day === day) last.items.push(decision);
    else runs.push({ day, label: day === '' ? '' : dayLabel(day, timeZone, now), items: [decision] });
  }
  return runs;
}

export function DecisionList({ decisions, viewerTz, emptyText, highlightAlertId }: DecisionListProps) {
  const { t } = useTranslation();
  const wide = useMediaQuery('(min-width: 640px)');
  const alert = highlightAlertId?.trim() ?? '';
  const highlighted = alert ? (decisions.find((d) => d.alertId === alert)?.id ?? null) : null;
  const groups = useMemo(() => decisionRuns(decisions, highlighted, viewerTz), [decisions, highlighted, viewerTz]);
  // A new highlight opens its decision; the user's own choice holds until the highlight changes.
  const [choice, setChoice] = useState<{
    highlight: string | null;
    id: string | null;
  }>({ highlight: null, id: null });
  const expanded = choice.highlight === highlighted ? choice.id : highlighted;
  const setExpanded = (id: string | null) => setChoice({ highlight: highlighted, id });
  const rows = useRef(new Map<string, HTMLLIElement>());

  useEffect(() => {
    if (!highlighted) return;
    const timer = window.setTimeout(() => {
      rows.current.get(highlighted)?.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    }, HIGHLIGHT_SCROLL_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [highlighted]);

  if (decisions.length === 0) {
    return <p className="py-12 text-center text-sm text-vale-muted">{emptyText}</p>;
  }

  const lastId = groups.at(-1)?.items.at(-1)?.id;
  return (
    <div className="flex flex-col">
      {groups.map((group) => (
        <Fragment key={group.day || 'undated'}>
          {group.label ? (
            <div
              role="separator"
              aria-label={group.label}
              className="flex items-center gap-2 py-2 text-xs font-semibold text-vale-muted"
            >
              <span>{group.label}</span>
              <span aria-hidden="true" className="h-px flex-1 bg-vale-border/25" />
            </div>
          ) : null}
          <ol className="flex flex-col" aria-label={group.label || t('monitors.gateDecisions.tab')}>
            {group.items.map((decision) => {
              const wake = decision.finalAction === 'wake';
              const title = decision.itemTitle?.trim() || '—';
              const reason = decisionReason(decision, t);
              const stages = decision.stages ?? [];
              const hasDetails = stages.length > 0 || !!decision.llm;
              const open = hasDetails && expanded === decision.id;
              const isHighlighted = decision.id === highlighted;
              const longTime = decisionTime(decision.createdAt, viewerTz, true);
              const source = decision.sourceDisplayName?.trim() ?? '';
              return (
                <li
                  key={decision.id}
                  ref={(node) => {
                    if (node) rows.current.set(decision.id, node);
                    else rows.current.delete(decision.id);
                  }}
                  data-testid="gate-decision"
                  data-decision-id={decision.id}
                  data-highlighted={isHighlighted ? 'true' : undefined}
                  className={cn(
                    'flex gap-3 rounded-md px-2',
                    isHighlighted && 'bg-vale-accent/10 ring-2 ring-vale-accent/40',
                  )}
                >
                  {wide ? (
                    <div aria-hidden="true" className="flex w-14 shrink-0 items-start gap-2 pt-2.5">
                      <span className="w-9 text-right text-xs text-vale-muted tabular-nums">
                        {zonedClock(decision.createdAt, viewerTz) ?? '—'}
                      </span>
                      <span className="flex flex-col items-center self-stretch">
                        <span
                          className={cn(
                            'mt-1 size-2 shrink-0 rounded-full',
                            wake ? 'bg-vale-green-text' : 'bg-vale-muted/50',
                          )}
                        />
                        {decision.id !== lastId ? <span className="mt-1 w-px flex-1 bg-vale-border/25" /> : null}
                      </span>
                    </div>
                  ) : null}
                  <div className="min-w-0 flex-1 py-2">
                    <div className="flex items-start gap-2">
                      <div className="min-w-0 flex-1">
                        <div className="flex items-center gap-2 text-xs">
                          {!wide ? (
                            <span
                              aria-hidden="true"
                              className={cn('size-1.5 rounded-full', wake ? 'bg-vale-green-text' : 'bg-vale-muted/50')}
                            />
                          ) : null}
                          <span className={cn('font-semibold', wake ? 'text-vale-green-text' : 'text-vale-muted')}>
                            {actionLabel(decision.finalAction, t)}
                          </span>
                          {source ? (
                            <span className="flex min-w-0 items-center gap-1 text-vale-muted">
                              <Avatar name={source} src={decision.sourceAvatarUrl} size="xs" />
                              <span className="truncate">{source}</span>
                            </span>
                          ) : null}
                        </div>
                        <p className="mt-0.5 text-sm break-words text-vale-text">{title}</p>
                        {reason && reason !== title ? (
                          <p
                            className={cn('mt-0.5 text-xs break-words text-vale-muted', !open && 'truncate')}
                            data-testid="gate-reason"
                          >
                            {reason}
                          </p>
                        ) : null}
                      </div>
                      <time
                        dateTime={decision.createdAt}
                        title={longTime}
                        className="shrink-0 pt-0.5 text-xs text-vale-muted tabular-nums"
                      >
                        {wide ? longTime : decisionTime(decision.createdAt, viewerTz, false)}
                      </time>
                      {hasDetails ? (
                        <button
                          type="button"
                          aria-expanded={open}
                          aria-label={t(
                            open ? 'monitors.gateDecisions.collapseDetails' : 'monitors.gateDecisions.expandDetails',
                          )}
                          title={t(
                            open ? 'monitors.gateDecisions.collapseDetails' : 'monitors.gateDecisions.expandDetails',
                          )}
                          onClick={() => setExpanded(open ? null : decision.id)}
                          className={cn(
                            'flex size-6 shrink-0 items-center justify-center rounded-full border border-vale-border/30 text-vale-muted hover:text-vale-text',
                            focusRing,
                          )}
                        >
                          <ChevronDown
                            size={14}
                            aria-hidden="true"
                            className={cn('transition-transform', open && 'rotate-180')}
                          />
                        </button>
                      ) : null}
                    </div>
                    {open ? (
                      <div
                        className="mt-2 flex flex-col gap-1.5 border-l border-vale-border/30 pl-3 text-xs"
                        data-testid="gate-details"
                      >
                        {stages.map((stage, index) => {
                          const stageReason = gateReasonText(stage.reasonCode, stage.reasonText, t);
                          return (
                            <div key={`${stage.stage}:${index}`}>
                              <p className="text-vale-text">{stageLine(stage, t)}</p>
                              {stageReason ? <p className="break-words text-vale-muted">{stageReason}</p> : null}
                            </div>
                          );
                        })}
                        {decision.llm ? <p className="break-words text-vale-text">{llmLine(decision.llm, t)}</p> : null}
                      </div>
                    ) : null}
                  </div>
                </li>
              );
            })}
          </ol>
        </Fragment>
      ))}
    </div>
  );
}
