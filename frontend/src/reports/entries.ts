import { isReportUnseen, type ReportLanguage } from './seen';

/** One monitor's report as the home page lists it. */
export interface ReportEntry {
  id: string;
  title: string;
  /** Trimmed, never empty. */
  slug: string;
  generatedAt: string | null;
}

export interface ReportSource {
  id: string;
  title: string;
  publicReportSlug?: string | null;
  publicReportGeneratedAt?: string | null;
}

/** The monitors that have a report, in the order given. */
export function reportEntries(monitors: readonly ReportSource[]): ReportEntry[] {
  const entries: ReportEntry[] = [];
  for (const monitor of monitors) {
    const slug = typeof monitor.publicReportSlug === 'string' ? monitor.publicReportSlug.trim() : '';
    if (slug === '') continue;
    entries.push({ id: monitor.id, title: monitor.title, slug, generatedAt: monitor.publicReportGeneratedAt ?? null });
  }
  return entries;
}

function generatedMs(entry: ReportEntry): number {
  const ms = entry.generatedAt ? Date.parse(entry.generatedAt) : NaN;
  return Number.isFinite(ms) ? ms : 0;
}

export const HOME_REPORTS_SHOWN = 3;

/** Unseen first, then newest first (an unreadable time counts as 0); the first three. */
export function homeReportOrder(
  entries: readonly ReportEntry[],
  language: ReportLanguage,
  now: number = Date.now(),
): ReportEntry[] {
  return entries
    .map((entry) => ({
      entry,
      unseen: isReportUnseen(entry.slug, language, entry.generatedAt, now),
      at: generatedMs(entry),
    }))
    .sort((a, b) => Number(b.unseen) - Number(a.unseen) || b.at - a.at)
    .slice(0, HOME_REPORTS_SHOWN)
    .map(({ entry }) => entry);
}

/** The entries whose report is unseen, newest first. */
export function unseenReportEntries(
  entries: readonly ReportEntry[],
  language: ReportLanguage,
  now: number = Date.now(),
): ReportEntry[] {
  return entries
    .filter((entry) => isReportUnseen(entry.slug, language, entry.generatedAt, now))
    .sort((a, b) => generatedMs(b) - generatedMs(a));
}
