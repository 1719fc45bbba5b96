import { useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { cn, focusRing } from '@/kit';
import { formatRelativeShort, useTranslation } from '@/i18n';
import { spineIntensity, type MonitorRecord } from '@/monitorModel';
import { registerCommand, useWorkspaceLayout, workspaceLayoutStore } from './frameLink';
import { stepMonitor } from './selection';
import { TopicSpine } from './TopicSpine';

export interface MonitorListProps {
  monitors: MonitorRecord[];
  currentId: string | null;
  onSelect: (id: string) => void;
  loading?: boolean;
  viewerTz: string;
}

function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  const tag = target.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT';
}

/** Next/previous monitor through the palette and Meta/Ctrl/Alt with the arrow keys. */
function useMonitorStepping(monitors: MonitorRecord[], currentId: string | null, onSelect: (id: string) => void) {
  const latest = useRef({ monitors, currentId, onSelect });
  // The last step taken and the monitor it started from. Navigation commits later than the key
  // press, and renders in between still carry the old selection; while they do, the next step
  // starts from the monitor just chosen, so two quick presses move two places rather than one.
  const pending = useRef<{ from: string | null; to: string } | null>(null);
  // Updated at commit, so a command run right after a render sees that render's list.
  useLayoutEffect(() => {
    const step = pending.current;
    if (step && step.from !== currentId) pending.current = null;
    latest.current = { monitors, currentId: pending.current ? pending.current.to : currentId, onSelect };
  });

  useEffect(() => {
    const go = (step: 1 | -1) => {
      const { monitors: list, currentId: id, onSelect: select } = latest.current;
      const target = stepMonitor(list, id, step);
      if (!target) return;
      pending.current = { from: pending.current ? pending.current.from : id, to: target.id };
      latest.current = { ...latest.current, currentId: target.id };
      select(target.id);
    };
    const removeNext = registerCommand({ id: 'monitor.next', labelKey: 'workspace.monitorList', run: () => go(1) });
    const removePrev = registerCommand({ id: 'monitor.prev', labelKey: 'workspace.monitorList', run: () => go(-1) });
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
      if (!event.metaKey && !event.ctrlKey && !event.altKey) return;
      if (isTypingTarget(event.target)) return;
      event.preventDefault();
      go(event.key === 'ArrowDown' ? 1 : -1);
    };
    window.addEventListener('keydown', onKey);
    return () => {
      removeNext();
      removePrev();
      window.removeEventListener('keydown', onKey);
    };
  }, []);
}

function ResizeHandle() {
  const { t } = useTranslation();
  const [dragging, setDragging] = useState(false);
  const last = useRef(0);

  // The width is stored once, when the drag ends however it ends.
  const endDrag = () => {
    setDragging(false);
    workspaceLayoutStore.getState().persistLayout();
  };

  useEffect(() => {
    if (!dragging) return;
    const stop = () => {
      setDragging(false);
      workspaceLayoutStore.getState().persistLayout();
    };
    window.addEventListener('blur', stop);
    return () => window.removeEventListener('blur', stop);
  }, [dragging]);

  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label={t('monitors.topicList')}
      onPointerDown={(event) => {
        last.current = event.clientX;
        event.currentTarget.setPointerCapture?.(event.pointerId);
        setDragging(true);
      }}
      onPointerMove={(event) => {
        if (!dragging) return;
        const moved = event.clientX - last.current;
        last.current = event.clientX;
        const { listWidth, previewListWidth } = workspaceLayoutStore.getState();
        previewListWidth(listWidth + moved);
      }}
      onPointerUp={() => {
        if (dragging) endDrag();
      }}
      onPointerCancel={() => {
        if (dragging) endDrag();
      }}
      className={cn(
        'absolute inset-y-0 -right-1 z-10 w-2 cursor-col-resize touch-none',
        dragging ? 'bg-vale-accent/30' : 'hover:bg-vale-accent/20',
      )}
    />
  );
}

export function TopicList({ monitors, currentId, onSelect, loading, viewerTz }: MonitorListProps) {
  const { t } = useTranslation();
  const width = useWorkspaceLayout((state) => state.listWidth);
  const rowIds = useId();
  useMonitorStepping(monitors, currentId, onSelect);

  return (
    <aside
      style={{ width }}
      className="relative flex h-full shrink-0 flex-col border-r border-vale-border/20 bg-vale-surface/60"
      aria-label={t('monitors.topicList')}
    >
      <header className="flex items-center justify-between border-b border-vale-border/15 px-4 py-3">
        <h2 className="font-serif text-sm font-semibold text-vale-text">{t('monitors.topicList')}</h2>
        <span className="text-xs text-vale-muted tabular-nums">{monitors.length}</span>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto">
        {monitors.length === 0 ? (
          <p className="px-4 py-6 text-sm text-vale-muted">{loading ? t('common.loading') : t('home.noMonitors')}</p>
        ) : (
          <ul className="flex flex-col py-1">
            {monitors.map((monitor, index) => {
              const processing = monitor.createStatus === 'processing';
              const current = monitor.id === currentId;
              const fresh = monitor.metrics?.newLast24h ?? 0;
              const sources = monitor.sourceIds?.length ?? 0;
              const showFresh = fresh > 0 && !processing;
              return (
                <li key={monitor.id}>
                  {/* Named by the title alone; the meta line and the count of new items describe it, so
                      that a screen reader never runs the title and the numbers together. */}
                  <button
                    type="button"
                    aria-current={current ? 'true' : undefined}
                    aria-label={monitor.title}
                    aria-describedby={`${rowIds}-${index}-meta${showFresh ? ` ${rowIds}-${index}-fresh` : ''}`}
                    onClick={() => onSelect(monitor.id)}
                    className={cn(
                      'relative flex w-full items-center gap-3 px-4 py-2.5 text-left transition-colors hover:bg-vale-surface-high/70',
                      current && 'bg-vale-surface-high',
                      focusRing,
                    )}
                  >
                    {current ? (
                      <span aria-hidden="true" className="tex-leather absolute inset-y-1 left-0 w-1 rounded-r-sm" />
                    ) : null}
                    <TopicSpine
                      title={monitor.title}
                      intensity={spineIntensity(monitor.metrics?.heatIndex, monitor.metrics?.newLast24h, processing)}
                    />
                    <span className="min-w-0 flex-1">
                      <span className="block truncate text-sm font-medium text-vale-text">{monitor.title}</span>
                      <span
                        id={`${rowIds}-${index}-meta`}
                        className="mt-0.5 flex items-center gap-1.5 text-[11px] text-vale-muted"
                      >
                        {monitor.isOfficial ? (
                          <span className="rounded-sm bg-vale-gold/25 px-1 text-vale-text">
                            {t('monitors.official.badge')}
                          </span>
                        ) : null}
                        {processing ? <span>{t('monitors.baseline.pending')}</span> : null}
                        <span>
                          {formatRelativeShort(monitor.metrics?.lastActivityAt ?? monitor.createdAt, viewerTz)}
                        </span>
                        {sources > 0 ? <span>· {sources}</span> : null}
                      </span>
                    </span>
                    {showFresh ? (
                      <span
                        id={`${rowIds}-${index}-fresh`}
                        className="shrink-0 text-xs font-semibold text-vale-accent tabular-nums"
                      >
                        {fresh}
                      </span>
                    ) : null}
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
      <ResizeHandle />
    </aside>
  );
}
