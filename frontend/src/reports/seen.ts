// The memory of which topic report versions the user has opened, per report
// and per report language, in the page's local storage. Every read and write
// tolerates a storage that is missing, refused or full: the memory is a hint,
// and a failure must never cost the screen.
import { isDesktopShell } from '@/desktop';
import { buildSettings } from '@/api';

export type ReportLanguage = 'zh-CN' | 'en';

export const REPORT_SEEN_PREFIX = 'norvale:report-seen:';
export const REPORT_SEEN_EVENT = 'norvale:report-seen-change';
/** A version older than this never shows as new, opened or not. */
export const REPORT_FRESH_MS = 14 * 24 * 3_600_000;

export interface ReportSeenChangeDetail {
  slug: string;
}

/** Chinese UIs read the Chinese report; every other language reads the English one. */
export function reportLanguage(uiLanguage: string): ReportLanguage {
  return uiLanguage.toLowerCase().startsWith('zh') ? 'zh-CN' : 'en';
}

export function reportSeenKey(slug: string, language: ReportLanguage): string {
  return `${REPORT_SEEN_PREFIX}${slug.trim()}:${language}`;
}

/** The report's path on the public site: the trimmed slug encoded, with "/en" for the English report. */
export function publicReportPath(slug: string, language: ReportLanguage): string {
  const path = `/r/${encodeURIComponent(slug.trim())}`;
  return language === 'zh-CN' ? path : `${path}/en`;
}

/** The absolute address on the public site, as copied and as opened from the shell. */
export function absoluteReportUrl(
  slug: string,
  language: ReportLanguage,
  origin = buildSettings.publicSiteOrigin,
): string {
  return origin + publicReportPath(slug, language);
}

/** What a report link points at: absolute inside the shell, the bare path on the page's own origin elsewhere. */
export function publicReportUrl(slug: string, language: ReportLanguage): string {
  return isDesktopShell() ? absoluteReportUrl(slug, language) : publicReportPath(slug, language);
}

function parseTime(value: string | null | undefined): number | null {
  if (typeof value !== 'string' || value.trim() === '') return null;
  const ms = Date.parse(value);
  return Number.isFinite(ms) ? ms : null;
}

function readSeen(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * True while the version generated at `generatedAt` is at most 14 days old and
 * was not opened: nothing stored, something unreadable stored, or an older
 * version stored. A version dated in the future counts as fresh.
 */
export function isReportUnseen(
  slug: string,
  language: ReportLanguage,
  generatedAt: string | null | undefined,
  now: number = Date.now(),
): boolean {
  if (slug.trim() === '') return false;
  const generated = parseTime(generatedAt);
  if (generated === null || now - generated > REPORT_FRESH_MS) return false;
  const seen = parseTime(readSeen(reportSeenKey(slug, language)));
  return seen === null || generated > seen;
}

/** Remembers the opened version (or the time of opening when its time is unreadable) and tells every link. */
export function markReportSeen(
  slug: string,
  language: ReportLanguage,
  generatedAt: string | null | undefined,
  now: number = Date.now(),
): void {
  const trimmed = slug.trim();
  if (trimmed === '') return;
  const generated = parseTime(generatedAt);
  const value = generated === null ? new Date(now).toISOString() : String(generatedAt).trim();
  try {
    window.localStorage.setItem(reportSeenKey(trimmed, language), value);
  } catch {
    // A full or refused storage keeps the mark elsewhere; the clicked link clears its own.
  }
  window.dispatchEvent(new CustomEvent<ReportSeenChangeDetail>(REPORT_SEEN_EVENT, { detail: { slug: trimmed } }));
}
