import { Share2 } from 'lucide-react';
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { resolveTimeZone, translate, useTranslation } from '@/i18n';
import { IconButton, cn, focusRing, noticeStore, useEscape, useMediaQuery, useScrollLock } from '@/kit';
import { getMonitorIntelligence, listDevelopments, monitorKeys, type MonitorIntelligence } from '@/monitorModel';
import { useQuery, useQueryClient } from '@/query';
import { absoluteReportUrl, reportLanguage } from '@/reports';
import { useSession } from '@/session';
import { recentDevelopmentsShareModel, weeklyBriefShareModel } from './model';
import { MENU_MIN_WIDTH, placeShareMenu, type MenuPlacement } from './placement';
import { useSharePreview } from './useSharePreview';

export const SHARE_INTELLIGENCE_QUERY = '?recentHours=2160&briefProfile=weekly_rolling';
export const SHARE_DEVELOPMENTS = { page: 1, pageSize: 5, recentHours: 2160 } as const;

/** Copies text, through the clipboard API or, where that is refused, a selected hidden field. */
async function copyText(text: string): Promise<boolean> {
  try {
    if (typeof navigator.clipboard?.writeText === 'function') {
      await navigator.clipboard.writeText(text);
      return true;
    }
  } catch {
    // Falls through to the older copy command.
  }
  const field = document.createElement('textarea');
  field.value = text;
  field.readOnly = true;
  field.setAttribute('aria-hidden', 'true');
  field.style.position = 'fixed';
  field.style.opacity = '0';
  document.body.appendChild(field);
  try {
    field.select();
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    field.remove();
  }
}

export interface ShareMenuProps {
  monitorId: string | null | undefined;
  monitorTitle: string;
  publicReportSlug?: string | null;
}

type EntryId = 'recent' | 'brief' | 'link';

const POPOVER = {
  panel: 'fixed z-[60] flex flex-col rounded-md border border-vale-border/30 p-1 shadow-xl',
  colours: { backgroundColor: '#f7f0e2', color: '#2b1810' },
  item: 'rounded-sm px-3 py-2 text-left text-sm hover:bg-black/5 disabled:cursor-not-allowed disabled:opacity-45',
};
const SHEET = {
  panel: 'tex-paper relative flex flex-col rounded-t-2xl border-t border-vale-border/30 px-4 pt-2 pb-4 shadow-2xl',
  colours: { backgroundColor: '#f3ead8', color: '#2b1810' },
  item: 'rounded-md px-4 py-3.5 text-center text-base disabled:opacity-45',
};
type Entry = { id: EntryId; label: string; disabled: boolean };

/** The monitor header's share button and its menu: the last five developments, the weekly brief, the report link. */
export function ShareMenu({ monitorId, monitorTitle, publicReportSlug }: ShareMenuProps) {
  const { t, language } = useTranslation();
  const timeZone = resolveTimeZone(useSession((state) => state.user?.timeZone));
  const wide = useMediaQuery('(min-width: 768px)');
  const { shareModel, preview } = useSharePreview();
  const [open, setOpen] = useState(false);
  const [busy, setBusyState] = useState(false);
  const busyRef = useRef(false);
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const headingId = useId();
  const slug = (publicReportSlug ?? '').trim();
  const id = monitorId ?? '';

  const setBusy = (value: boolean) => {
    busyRef.current = value;
    setBusyState(value);
  };

  // The brief is asked afresh each time the menu opens, so the weekly-brief
  // entry can be disabled before the user picks it when there is none.
  const queryClient = useQueryClient();
  const intelligenceQuery = {
    queryKey: monitorKeys.shareIntelligence(id),
    queryFn: () => getMonitorIntelligence(id, SHARE_INTELLIGENCE_QUERY),
  };
  const intelligence = useQuery({ ...intelligenceQuery, enabled: open && id !== '' });
  // A failed load keeps nothing: picking the brief then asks again.
  const keptIntelligence = intelligence.isError ? null : (intelligence.data ?? null);

  const close = () => {
    if (!busyRef.current) setOpen(false);
  };

  const toggle = () => {
    if (open) {
      close();
      return;
    }
    setPlacement(null);
    setOpen(true);
  };

  const place = useCallback(() => {
    const button = buttonRef.current;
    const menu = menuRef.current;
    if (!button || !menu) return;
    const rect = button.getBoundingClientRect();
    setPlacement(
      placeShareMenu(
        rect,
        { width: menu.offsetWidth, height: menu.offsetHeight },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, []);

  useLayoutEffect(() => {
    if (open && wide) place();
  }, [open, wide, place]);

  useEffect(() => {
    if (!open || !wide) return;
    const onMouseDown = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (buttonRef.current?.contains(target) || menuRef.current?.contains(target)) return;
      if (!busyRef.current) setOpen(false);
    };
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    document.addEventListener('mousedown', onMouseDown);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
      document.removeEventListener('mousedown', onMouseDown);
    };
  }, [open, wide, place]);

  useEscape(open, close);
  useScrollLock(open && !wide);

  useEffect(() => {
    if (open) menuRef.current?.querySelector<HTMLElement>('[role="menuitem"]:not([disabled])')?.focus();
  }, [open]);

  if (!monitorId) return null;

  const briefEmpty = keptIntelligence !== null && (keptIntelligence.weeklyBrief ?? []).length === 0;

  const shareRecent = async () => {
    if (busyRef.current) return;
    setBusy(true);
    try {
      const page = await listDevelopments(id, SHARE_DEVELOPMENTS);
      const items = (page.items ?? []).slice(0, SHARE_DEVELOPMENTS.pageSize);
      if (items.length === 0) {
        noticeStore.getState().info(translate('share.emptyDevelopments'));
        return;
      }
      const model = recentDevelopmentsShareModel(monitorTitle, items, timeZone);
      setOpen(false);
      await shareModel(model);
    } catch (error) {
      console.error('[share] developments failed', error);
      noticeStore.getState().error(translate('share.failed'));
    } finally {
      setBusy(false);
    }
  };

  const shareBrief = async () => {
    if (busyRef.current) return;
    setBusy(true);
    try {
      const brief = keptIntelligence ?? (await queryClient.fetchQuery<MonitorIntelligence>(intelligenceQuery));
      if ((brief.weeklyBrief ?? []).length === 0) {
        noticeStore.getState().info(translate('share.emptyBrief'));
        return;
      }
      const model = weeklyBriefShareModel(monitorTitle, brief, timeZone);
      setOpen(false);
      await shareModel(model);
    } catch (error) {
      console.error('[share] weekly brief failed', error);
      noticeStore.getState().error(translate('share.failed'));
    } finally {
      setBusy(false);
    }
  };

  const copyLink = async () => {
    const copied = await copyText(absoluteReportUrl(slug, reportLanguage(language)));
    setOpen(false);
    if (copied) noticeStore.getState().success(translate('share.reportLinkCopied'));
    else noticeStore.getState().error(translate('share.failed'));
  };

  const entries: Entry[] = [
    { id: 'recent', label: t('share.recentDevelopments'), disabled: busy },
    { id: 'brief', label: t('share.weeklyBrief'), disabled: busy || briefEmpty },
  ];
  if (slug) entries.push({ id: 'link', label: t('share.copyReportLink'), disabled: busy });
  const choose = (entry: EntryId) => {
    if (entry === 'recent') void shareRecent();
    else if (entry === 'brief') void shareBrief();
    else void copyLink();
  };

  const onMenuKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    const items = Array.from(menuRef.current?.querySelectorAll<HTMLElement>('[role="menuitem"]:not([disabled])') ?? []);
    if (items.length === 0) return;
    const at = items.indexOf(document.activeElement as HTMLElement);
    const next = event.key === 'ArrowDown' ? (at + 1) % items.length : (at - 1 + items.length) % items.length;
    items[next]?.focus();
  };

  // One menu in two looks: a popover beside the button on wide viewports, a
  // bottom sheet with its own cancel row on narrow ones.
  const look = wide ? POPOVER : SHEET;
  const panel = (
    <div
      ref={menuRef}
      role="menu"
      aria-labelledby={headingId}
      onKeyDown={onMenuKey}
      data-testid="share-menu"
      className={look.panel}
      style={
        wide
          ? {
              ...look.colours,
              minWidth: MENU_MIN_WIDTH,
              left: placement?.left ?? 0,
              top: placement?.top ?? 0,
              visibility: placement ? 'visible' : 'hidden',
            }
          : look.colours
      }
    >
      {wide ? null : <span aria-hidden="true" className="mx-auto mb-2 h-1 w-10 rounded-full bg-black/20" />}
      <h2 id={headingId} className="sr-only">
        {t('share.action')}
      </h2>
      {entries.map((entry) => (
        <button
          key={entry.id}
          type="button"
          role="menuitem"
          disabled={entry.disabled}
          onClick={() => choose(entry.id)}
          className={cn(look.item, focusRing)}
        >
          {entry.label}
        </button>
      ))}
      {wide ? null : (
        <button
          type="button"
          role="menuitem"
          disabled={busy}
          onClick={close}
          className={cn('mt-1 rounded-md px-4 py-3 text-center text-sm text-[rgba(43,24,16,0.62)]', focusRing)}
        >
          {t('common.cancel')}
        </button>
      )}
    </div>
  );
  const menu = wide ? (
    panel
  ) : (
    <div className="fixed inset-0 z-[60] flex flex-col justify-end">
      <button
        type="button"
        tabIndex={-1}
        aria-label={t('common.cancel')}
        disabled={busy}
        onClick={close}
        className="absolute inset-0 h-full w-full cursor-default"
        style={{ backgroundColor: 'rgba(243,234,216,0.88)' }}
      />
      {panel}
    </div>
  );

  return (
    <>
      <IconButton
        ref={buttonRef}
        label={t('share.action')}
        icon={<Share2 size={16} aria-hidden="true" />}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={toggle}
        className="size-8 border border-vale-border/30"
      />
      {open ? createPortal(menu, document.body) : null}
      {preview}
    </>
  );
}
