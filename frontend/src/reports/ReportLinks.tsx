import { ArrowRight, BookOpen, ChevronDown } from 'lucide-react';
import { useMemo, useState, type MouseEvent, type ReactNode } from 'react';
import { formatRelativeShort, useTranslation } from '@/i18n';
import { cn, focusRing } from '@/kit';
import { homeReportOrder, unseenReportEntries, type ReportEntry } from './entries';
import { useReportLanguage, useReportSeen, useReportSeenVersion } from './hooks';
import { publicReportUrl, type ReportLanguage } from './seen';

const NEW_RED = '#b3261e';
const NEW_TEXT = '#f4ecd8';

interface ReportRef {
  slug: string | null | undefined;
  generatedAt: string | null | undefined;
}

/** The small red circle with a light ring at the top right of an icon. */
function NewDot({ className }: { className?: string }) {
  return (
    <span
      aria-hidden="true"
      data-report-new="dot"
      className={cn('absolute -top-0.5 -right-0.5 size-2 rounded-full ring-2 ring-[#f4ecd8]', className)}
      style={{ backgroundColor: NEW_RED }}
    />
  );
}

function NewTag() {
  const { t } = useTranslation();
  return (
    <span
      data-report-new="tag"
      className="shrink-0 rounded-sm px-1 py-px text-[10px] leading-tight font-semibold"
      style={{ backgroundColor: NEW_RED, color: NEW_TEXT }}
    >
      {t('report.newVersion')}
    </span>
  );
}

/** "Updated …" while the version's time reads, otherwise what a report is. */
export function useReportSubline(generatedAt: string | null | undefined, timeZone: string): string {
  const { t } = useTranslation();
  const readable = typeof generatedAt === 'string' && Number.isFinite(Date.parse(generatedAt));
  return readable
    ? t('report.updatedAt', { time: formatRelativeShort(generatedAt, timeZone) })
    : t('report.windowHint');
}

interface ReportLinkProps {
  slug: string | null | undefined;
  generatedAt: string | null | undefined;
  language: ReportLanguage;
  className: string;
  /** The accessible name, given whether this version is still unseen. */
  label: (unseen: boolean) => string;
  title?: (unseen: boolean) => string;
  children: (unseen: boolean) => ReactNode;
}

/**
 * Every link to a report: an ordinary new-window link (inside the shell the
 * frame's interceptor hands it to the default browser) that remembers the
 * version as seen when opened. Nothing without a slug.
 */
function ReportLink({ slug, generatedAt, language, className, label, title, children }: ReportLinkProps) {
  const trimmed = (slug ?? '').trim();
  const { unseen, markSeen } = useReportSeen(trimmed, language, generatedAt);
  if (trimmed === '') return null;
  return (
    <a
      href={publicReportUrl(trimmed, language)}
      target="_blank"
      rel="noopener noreferrer"
      aria-label={label(unseen)}
      title={title?.(unseen)}
      className={cn(focusRing, className)}
      onClick={markSeen}
      onAuxClick={(event: MouseEvent) => {
        if (event.button === 1) markSeen();
      }}
    >
      {children(unseen)}
    </a>
  );
}

function IconBox({ unseen, small }: { unseen: boolean; small?: boolean }) {
  return (
    <span
      className={cn(
        'relative flex shrink-0 items-center justify-center rounded-md border border-vale-border/30 bg-vale-surface-high/30 text-vale-text',
        small ? 'size-7' : 'size-9',
      )}
    >
      <BookOpen size={small ? 14 : 16} aria-hidden="true" />
      {unseen ? <NewDot /> : null}
    </span>
  );
}

/** The monitor header's link to its report. */
export function ReportHeaderLink({ slug, generatedAt }: ReportRef) {
  const { t } = useTranslation();
  return (
    <ReportLink
      slug={slug}
      generatedAt={generatedAt}
      language={useReportLanguage()}
      label={(unseen) => (unseen ? `${t('report.open')} · ${t('report.newVersion')}` : t('report.open'))}
      title={(unseen) => (unseen ? t('report.newVersion') : t('report.open'))}
      className="inline-flex items-center gap-1.5 rounded-md px-2 py-1 text-sm text-vale-muted transition-colors hover:bg-vale-surface-high/30 hover:text-vale-text"
    >
      {(unseen) => (
        <>
          <span className="relative inline-flex">
            <BookOpen size={16} aria-hidden="true" />
            {unseen ? <NewDot /> : null}
          </span>
          <span className="hidden sm:inline">{t('report.open')}</span>
        </>
      )}
    </ReportLink>
  );
}

/** The bordered row at the top of the weekly-brief column. */
export function ReportCard({ slug, generatedAt, timeZone }: ReportRef & { timeZone: string }) {
  const { t } = useTranslation();
  const subline = useReportSubline(generatedAt, timeZone);
  return (
    <ReportLink
      slug={slug}
      generatedAt={generatedAt}
      language={useReportLanguage()}
      label={() => `${t('report.open')} · ${subline}`}
      className="mb-3 flex items-center gap-3 rounded-md border border-vale-border/30 bg-vale-surface/60 px-3 py-2 transition-colors hover:bg-vale-surface-high/30"
    >
      {(unseen) => (
        <>
          <IconBox unseen={unseen} />
          <span className="flex min-w-0 flex-1 flex-col">
            <span className="flex items-center gap-1.5 text-sm font-semibold text-vale-text">
              {t('report.open')}
              {unseen ? <NewTag /> : null}
            </span>
            <span className="truncate text-xs text-vale-muted">{subline}</span>
          </span>
          <span className="flex shrink-0 items-center gap-1 text-xs font-semibold text-vale-accent">
            {t('report.view')}
            <ArrowRight size={13} aria-hidden="true" />
          </span>
        </>
      )}
    </ReportLink>
  );
}

/** "Report" in an official-monitor row. */
export function ReportShortLink({ slug, generatedAt }: ReportRef) {
  const { t } = useTranslation();
  return (
    <ReportLink
      slug={slug}
      generatedAt={generatedAt}
      language={useReportLanguage()}
      label={(unseen) => (unseen ? `${t('report.short')} · ${t('report.newVersion')}` : t('report.short'))}
      title={(unseen) => (unseen ? t('report.newVersion') : t('report.open'))}
      className="inline-flex items-center gap-1 rounded-sm font-medium text-vale-accent hover:underline"
    >
      {(unseen) => (
        <>
          {unseen ? (
            <span
              aria-hidden="true"
              data-report-new="dot"
              className="size-1.5 rounded-full"
              style={{ backgroundColor: NEW_RED }}
            />
          ) : null}
          {t('report.short')}
        </>
      )}
    </ReportLink>
  );
}

interface EntryRowProps {
  entry: ReportEntry;
  language: ReportLanguage;
  timeZone: string;
}

function HomeReportRow({ entry, language, timeZone }: EntryRowProps) {
  const { t } = useTranslation();
  const subline = useReportSubline(entry.generatedAt, timeZone);
  return (
    <ReportLink
      slug={entry.slug}
      generatedAt={entry.generatedAt}
      language={language}
      label={(unseen) => `${entry.title} · ${t('report.open')}${unseen ? ` · ${t('report.newVersion')}` : ''}`}
      className="flex items-center gap-2.5 rounded-md px-2 py-1.5 transition-colors hover:bg-vale-surface-high/30"
    >
      {(unseen) => (
        <>
          <IconBox unseen={unseen} small />
          <span className="flex min-w-0 flex-1 flex-col">
            <span className="flex min-w-0 items-center gap-1.5">
              <span className="truncate text-sm text-vale-text">{entry.title}</span>
              {unseen ? <NewTag /> : null}
            </span>
            <span className="truncate text-[11px] text-vale-muted">{subline}</span>
          </span>
        </>
      )}
    </ReportLink>
  );
}

/** The home side column's reports: unseen first, newest first, three at most. */
export function HomeReportsList({ entries, timeZone }: { entries: readonly ReportEntry[]; timeZone: string }) {
  const { t } = useTranslation();
  const language = useReportLanguage();
  const version = useReportSeenVersion();
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the memory changes outside React; `version` tracks it
  const shown = useMemo(() => homeReportOrder(entries, language), [entries, language, version]);
  if (shown.length === 0) return null;
  return (
    <section aria-labelledby="home-reports" className="terminal-panel p-3" data-testid="home-reports">
      <h2 id="home-reports" className="mb-2 px-2 font-serif text-sm font-semibold text-vale-text">
        {t('home.reportsTitle')}
      </h2>
      <ul className="flex flex-col gap-1">
        {shown.map((entry) => (
          <li key={entry.id}>
            <HomeReportRow entry={entry} language={language} timeZone={timeZone} />
          </li>
        ))}
      </ul>
    </section>
  );
}

function UnseenRow({ entry, language, timeZone }: EntryRowProps) {
  const subline = useReportSubline(entry.generatedAt, timeZone);
  return (
    <ReportLink
      slug={entry.slug}
      generatedAt={entry.generatedAt}
      language={language}
      label={() => `${entry.title} · ${subline}`}
      className="flex items-baseline justify-between gap-3 rounded-sm px-2 py-1.5 hover:bg-vale-surface-high/30"
    >
      {() => (
        <>
          <span className="min-w-0 truncate text-sm text-vale-text">{entry.title}</span>
          <span className="shrink-0 text-[11px] text-vale-muted">{subline}</span>
        </>
      )}
    </ReportLink>
  );
}

/** The home page's bar of unseen reports on smaller windows. */
export function UnseenReportsBar({ entries, timeZone }: { entries: readonly ReportEntry[]; timeZone: string }) {
  const { t } = useTranslation();
  const language = useReportLanguage();
  const version = useReportSeenVersion();
  const [open, setOpen] = useState(false);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the memory changes outside React; `version` tracks it
  const unseen = useMemo(() => unseenReportEntries(entries, language), [entries, language, version]);
  if (open && unseen.length <= 1) setOpen(false);
  const first = unseen[0];
  if (!first) return null;
  const text = t('home.reportsUnseenBar', { count: unseen.length });
  const icon = (
    <span className="relative inline-flex text-vale-text">
      <BookOpen size={15} aria-hidden="true" />
      <NewDot />
    </span>
  );
  const bar =
    'flex w-full items-center gap-2 rounded-md border border-vale-border/25 bg-vale-surface/70 px-3 py-2 text-left text-sm font-medium text-vale-text';
  if (unseen.length === 1) {
    return (
      <div data-testid="unseen-reports">
        <ReportLink
          slug={first.slug}
          generatedAt={first.generatedAt}
          language={language}
          label={() => `${text} · ${first.title}`}
          className={bar}
        >
          {() => (
            <>
              {icon}
              <span className="min-w-0 flex-1 truncate">{text}</span>
            </>
          )}
        </ReportLink>
      </div>
    );
  }
  return (
    <div data-testid="unseen-reports">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
        className={cn(bar, focusRing)}
      >
        {icon}
        <span className="min-w-0 flex-1 truncate">{text}</span>
        <ChevronDown
          size={15}
          aria-hidden="true"
          className={cn('shrink-0 transition-transform', open && 'rotate-180')}
        />
      </button>
      {open ? (
        <ul className="mt-1 flex flex-col rounded-md border border-vale-border/20 bg-vale-surface/70 p-1">
          {unseen.map((entry) => (
            <li key={entry.id}>
              <UnseenRow entry={entry} language={language} timeZone={timeZone} />
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
