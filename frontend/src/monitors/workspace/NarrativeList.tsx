import { memo, useCallback, useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { Avatar, cn, focusRing } from '@/kit';
import { MISSING_TIME, useTranslation } from '@/i18n';
import {
  dayKey,
  dayLabel,
  developmentSortTime,
  developmentStage,
  developmentTime,
  groupByDay,
  zonedClock,
  type DevelopmentRecord,
  type DevelopmentSort,
} from '@/monitorModel';
import { DevelopmentDrawer } from './DevelopmentDrawer';
import { sourceLine } from './sources';

export interface NarrativeListProps {
  developments: DevelopmentRecord[];
  monitorId: string;
  monitorTitle: string;
  viewerTz: string;
  highlightedId?: string | null;
  onSelect?: (development: DevelopmentRecord) => void;
  truncatedTotal?: number;
  sort?: DevelopmentSort;
}

function clock(time: string | undefined, zone: string): string {
  return zonedClock(time, zone) ?? MISSING_TIME;
}

/** The badge beside a title: when the story started, or when it was last updated. */
export function developmentBadge(
  development: DevelopmentRecord,
  sort: DevelopmentSort,
  highlighted: boolean,
  zone: string,
  now: number = Date.now(),
): { key: 'monitors.developmentUpdatedOn' | 'monitors.developmentStartedOn'; text: string } | null {
  const start = dayKey(developmentTime(development), zone);
  const update = dayKey(development.lastMeaningfulAt, zone);
  if (!start || !update || start === update) return null;
  if (sort === 'timeline') {
    return highlighted ? null : { key: 'monitors.developmentUpdatedOn', text: dayLabel(update, zone, now) };
  }
  return { key: 'monitors.developmentStartedOn', text: dayLabel(start, zone, now) };
}

// The row button's classes, merged once: a merge per row and render is most of a long list's cost.
let rowClasses: { plain: string; highlighted: string } | null = null;
function rowButtonClasses(highlighted: boolean): string {
  rowClasses ??= {
    plain: cn(ROW_BUTTON, focusRing),
    highlighted: cn(ROW_BUTTON, ROW_HIGHLIGHT, focusRing),
  };
  return highlighted ? rowClasses.highlighted : rowClasses.plain;
}
const ROW_BUTTON =
  'mb-3 min-w-0 flex-1 rounded-md px-2 py-1.5 text-left transition-colors hover:bg-vale-surface-high/60';
const ROW_HIGHLIGHT = 'bg-amber-200/35 ring-1 ring-amber-700/20';

interface NarrativeRowProps {
  development: DevelopmentRecord;
  highlighted: boolean;
  highlightRef: RefObject<HTMLLIElement | null> | undefined;
  sort: DevelopmentSort;
  viewerTz: string;
  onOpen: (development: DevelopmentRecord) => void;
}

/**
 * One row, rendered again only when its own record or settings change: a list
 * that grows (the overview draws its first screen of rows before the rest) or
 * takes a renewed answer with the same records leaves the drawn rows alone.
 */
const NarrativeRow = memo(function NarrativeRow({
  development,
  highlighted,
  highlightRef,
  sort,
  viewerTz,
  onOpen,
}: NarrativeRowProps) {
  const { t } = useTranslation();
  const badge = developmentBadge(development, sort, highlighted, viewerTz);
  const line = sourceLine(development);
  const summary = development.summary?.trim() ?? '';
  return (
    <li ref={highlightRef} data-development-id={development.id} className="group/row flex gap-3">
      <div className="w-11 shrink-0 pt-1 text-right text-xs text-vale-muted tabular-nums">
        {clock(developmentSortTime(development, sort), viewerTz)}
      </div>
      <div aria-hidden="true" className="flex w-2.5 shrink-0 flex-col items-center pt-2">
        <span className="size-2 shrink-0 rounded-full border-[1.5px] border-vale-accent bg-vale-bg" />
        <span className="mt-1 w-0 flex-1 border-l border-dashed border-vale-border/50 group-last/row:hidden" />
      </div>
      <button type="button" onClick={() => onOpen(development)} className={rowButtonClasses(highlighted)}>
        <span className="flex flex-wrap items-baseline gap-x-2 gap-y-1">
          <span className="font-serif text-base font-semibold break-words text-vale-text">{development.title}</span>
          {badge ? (
            <span className="rounded-sm border border-vale-border/30 px-1.5 py-px text-[11px] text-vale-muted">
              {badge.key === 'monitors.developmentUpdatedOn'
                ? t(badge.key, { day: badge.text })
                : t(badge.key, { date: badge.text })}
            </span>
          ) : null}
        </span>
        {summary ? <span className="mt-1 line-clamp-3 block text-sm text-vale-text/85">{summary}</span> : null}
        <span className="mt-1.5 flex items-center gap-1.5 text-xs text-vale-muted">
          {line.shown.length > 0 ? (
            <span className="flex -space-x-1.5">
              {line.shown.map((source) => (
                <Avatar
                  key={source.key}
                  name={source.name}
                  src={source.avatarUrl}
                  size="xs"
                  className="ring-1 ring-vale-surface"
                />
              ))}
            </span>
          ) : null}
          <span className="truncate">{line.primaryName || t('monitors.developments.evidenceUnavailable')}</span>
          {line.more > 0 ? <span>+{line.more}</span> : null}
          <span className="shrink-0">· {t(developmentStage(development))}</span>
        </span>
      </button>
    </li>
  );
});

function NarrativeListView({
  developments,
  monitorId,
  monitorTitle,
  viewerTz,
  highlightedId,
  onSelect,
  truncatedTotal,
  sort = 'updated',
}: NarrativeListProps) {
  const { t, language } = useTranslation();
  const [opened, setOpened] = useState<DevelopmentRecord | null>(null);
  const highlightRef = useRef<HTMLLIElement>(null);
  const open = useCallback(
    (development: DevelopmentRecord) => (onSelect ? onSelect(development) : setOpened(development)),
    [onSelect],
  );
  // `language` keeps the day labels in step with a language switch.
  const groups = useMemo(
    () => groupByDay(developments, (d) => developmentSortTime(d, sort), viewerTz),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [developments, sort, viewerTz, language],
  );

  useEffect(() => {
    if (!highlightedId) return;
    const timer = window.setTimeout(() => {
      highlightRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    }, 80);
    return () => window.clearTimeout(timer);
  }, [highlightedId]);

  if (developments.length === 0) return null;

  return (
    <div className="flex flex-col gap-4">
      {groups.map((group) => (
        <section key={group.day || 'undated'} aria-label={group.label || undefined}>
          {group.label ? (
            <h3 className="mb-2 text-xs font-semibold tracking-wide text-vale-muted">{group.label}</h3>
          ) : null}
          <ol className="relative flex flex-col">
            {group.items.map((development) => (
              <NarrativeRow
                key={development.id}
                development={development}
                highlighted={development.id === highlightedId}
                highlightRef={development.id === highlightedId ? highlightRef : undefined}
                sort={sort}
                viewerTz={viewerTz}
                onOpen={open}
              />
            ))}
          </ol>
        </section>
      ))}
      {truncatedTotal !== undefined && truncatedTotal > developments.length ? (
        <p className="text-center text-xs text-vale-muted">
          {t('monitors.narrativeTruncated', { shown: developments.length, total: truncatedTotal })}
        </p>
      ) : null}
      {onSelect ? null : (
        <DevelopmentDrawer
          open={opened !== null}
          onClose={() => setOpened(null)}
          monitorId={monitorId}
          monitorTitle={monitorTitle}
          development={opened}
          viewerTz={viewerTz}
        />
      )}
    </div>
  );
}

function sameRows(a: readonly DevelopmentRecord[], b: readonly DevelopmentRecord[]): boolean {
  return a === b || (a.length === b.length && a.every((development, index) => development === b[index]));
}

/**
 * Renders again only when what it shows changes: the overview re-renders for
 * each of its other answers, and a 50-row list drawn again each time was half
 * of a load's script time. A parent slicing the same answer anew each render
 * passes the same rows, so the rows are compared one by one.
 */
export const NarrativeList = memo(NarrativeListView, (before, after) => {
  const keys = new Set([...Object.keys(before), ...Object.keys(after)]) as Set<keyof NarrativeListProps>;
  for (const key of keys) {
    if (key === 'developments') {
      if (!sameRows(before.developments, after.developments)) return false;
    } else if (!Object.is(before[key], after[key])) return false;
  }
  return true;
});
