import { Check, ChevronDown } from 'lucide-react';
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { Link } from 'react-router-dom';
import { cn, focusRing } from '@/kit';
import { formatRelativeShort, useTranslation } from '@/i18n';
import { spineIntensity } from '@/monitorModel';
import type { MonitorListProps } from './TopicList';
import { TopicSpine } from './TopicSpine';
import { paths } from '@/paths';

const GAP = 6;
const EDGE = 12;
const MIN_BELOW = 180;
const MAX_HEIGHT = 320;

export interface SwitcherPlacement {
  left: number;
  width: number;
  maxHeight: number;
  side: 'below' | 'above';
  /** Distance from the window's top (below) or bottom (above). */
  offset: number;
}

export function placeSwitcher(
  rect: { left: number; top: number; bottom: number; width: number },
  viewport: { width: number; height: number },
): SwitcherPlacement {
  const width = Math.min(360, Math.max(280, rect.width));
  const left = Math.max(EDGE, Math.min(rect.left, viewport.width - EDGE - width));
  const below = viewport.height - rect.bottom - GAP;
  const above = rect.top - GAP;
  const side = below < MIN_BELOW && above > below ? 'above' : 'below';
  const space = Math.max(0, side === 'below' ? below : above);
  return {
    left,
    width,
    maxHeight: Math.min(MAX_HEIGHT, space),
    side,
    offset: side === 'below' ? rect.bottom + GAP : viewport.height - rect.top + GAP,
  };
}

export function MonitorSwitcher({ monitors, currentId, onSelect, viewerTz }: MonitorListProps) {
  const { t } = useTranslation();
  const [placement, setPlacement] = useState<SwitcherPlacement | null>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const open = placement !== null;
  const current = monitors.find((m) => m.id === currentId) ?? monitors[0];

  const place = useCallback(() => {
    const trigger = triggerRef.current;
    if (trigger) {
      setPlacement(
        placeSwitcher(trigger.getBoundingClientRect(), { width: window.innerWidth, height: window.innerHeight }),
      );
    }
  }, []);

  useLayoutEffect(() => {
    if (!open) return;
    const close = () => setPlacement(null);
    const onPress = (event: MouseEvent | TouchEvent) => {
      const target = event.target as Node;
      if (triggerRef.current?.contains(target) || listRef.current?.contains(target)) return;
      close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    document.addEventListener('mousedown', onPress);
    document.addEventListener('touchstart', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('touchstart', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open, place]);

  if (!current) return null;
  const processing = current.createStatus === 'processing';
  const heat = current.metrics?.heatIndex;

  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => (open ? setPlacement(null) : place())}
        className={cn(
          'flex w-full items-center gap-2 rounded-md border border-vale-border/35 bg-vale-surface px-3 py-2 text-left',
          focusRing,
        )}
      >
        <TopicSpine title={current.title} intensity={spineIntensity(heat, current.metrics?.newLast24h, processing)} />
        <span className="min-w-0 flex-1 truncate font-serif text-sm font-semibold text-vale-text">{current.title}</span>
        <span className="hidden rounded-sm bg-vale-surface-high px-1.5 text-xs text-vale-muted tabular-nums sm:inline">
          {processing ? '…' : typeof heat === 'number' ? heat.toFixed(1) : '—'}
        </span>
        <ChevronDown
          size={16}
          aria-hidden="true"
          className={cn('shrink-0 text-vale-muted transition-transform', open && 'rotate-180')}
        />
      </button>
      {placement
        ? createPortal(
            <div
              ref={listRef}
              style={{
                position: 'fixed',
                left: placement.left,
                width: placement.width,
                maxHeight: placement.maxHeight,
                ...(placement.side === 'below' ? { top: placement.offset } : { bottom: placement.offset }),
              }}
              className="z-50 flex flex-col overflow-hidden rounded-md border border-vale-border/30 bg-vale-surface shadow-xl"
            >
              <div className="flex items-center justify-between border-b border-vale-border/15 px-3 py-2 text-xs">
                <span className="font-semibold text-vale-text">{t('monitors.listTitle')}</span>
                <span className="text-vale-muted">{t('monitors.listCount', { count: monitors.length })}</span>
              </div>
              <ul role="listbox" aria-label={t('monitors.listTitle')} className="min-h-0 flex-1 overflow-y-auto py-1">
                {monitors.map((monitor) => {
                  const selected = monitor.id === current.id;
                  return (
                    <li key={monitor.id} role="option" aria-selected={selected}>
                      <button
                        type="button"
                        onClick={() => {
                          setPlacement(null);
                          onSelect(monitor.id);
                        }}
                        className={cn(
                          'flex w-full items-center gap-2 px-3 py-2 text-left hover:bg-vale-surface-high',
                          focusRing,
                        )}
                      >
                        <Check
                          size={14}
                          aria-hidden="true"
                          className={cn('shrink-0 text-vale-accent', !selected && 'invisible')}
                        />
                        <TopicSpine
                          title={monitor.title}
                          intensity={spineIntensity(
                            monitor.metrics?.heatIndex,
                            monitor.metrics?.newLast24h,
                            monitor.createStatus === 'processing',
                          )}
                        />
                        <span className="min-w-0 flex-1">
                          <span className="block truncate text-sm text-vale-text">{monitor.title}</span>
                          <span className="block text-[11px] text-vale-muted">
                            {t('monitors.updatedAt', {
                              time: formatRelativeShort(monitor.metrics?.lastActivityAt ?? monitor.updatedAt, viewerTz),
                            })}
                          </span>
                        </span>
                        <span className="shrink-0 text-xs text-vale-accent tabular-nums">
                          +{monitor.metrics?.newLast24h ?? 0}
                        </span>
                      </button>
                    </li>
                  );
                })}
              </ul>
              <Link
                to={paths.manageMonitors}
                onClick={() => setPlacement(null)}
                className={cn(
                  'border-t border-vale-border/15 px-3 py-2 text-xs font-semibold text-vale-accent hover:underline',
                  focusRing,
                )}
              >
                {t('monitors.switcherManageAll', { count: monitors.length })}
              </Link>
            </div>,
            document.body,
          )
        : null}
    </>
  );
}
