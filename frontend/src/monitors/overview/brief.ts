import type { TranslationKey, TranslationParams } from '@/i18n';
import type { BriefMeta, DevelopmentRecord, MonitorIntelligence, MonitorRecord } from '@/monitorModel';

const MARKER = /\[\[[0-9a-fA-F]{24}\]\]/g;
const ISO_TIME = /(\d{4}-\d{2}-\d{2})T(\d{2}:\d{2})(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2}|[^\S\n]*UTC)?/g;

/** Cleans one brief paragraph: markers out, time stamps shortened, spacing tidied. */
export function cleanBriefParagraph(text: string): string {
  return text
    .replace(MARKER, '')
    .replace(ISO_TIME, '$1 $2')
    .replace(/[ \t]{2,}/g, ' ')
    .replace(/[^\S\n]+([,.;:，。；])/g, '$1')
    .replace(/[^\S\n]+$/gm, '')
    .trim();
}

export interface BriefSegment {
  text: string;
  bold: boolean;
}

/** Splits a cleaned paragraph into plain and bold runs; only a closed pair of ** makes bold text. */
export function briefSegments(text: string): BriefSegment[] {
  const segments: BriefSegment[] = [];
  const pattern = /\*\*([\s\S]+?)\*\*/g;
  let last = 0;
  for (const match of text.matchAll(pattern)) {
    const start = match.index ?? 0;
    if (start > last) segments.push({ text: text.slice(last, start), bold: false });
    segments.push({ text: match[1] ?? '', bold: true });
    last = start + match[0].length;
  }
  if (last < text.length) segments.push({ text: text.slice(last), bold: false });
  return segments;
}

export function briefWindowHours(meta: BriefMeta | undefined): number | null {
  const periodKey = (meta?.periodKey ?? '').trim();
  const windowLabel = (meta?.windowLabel ?? '').trim();
  const found =
    /:(\d+)h(?=$|:)/.exec(periodKey)?.[1] ??
    /(\d+)h$/.exec(periodKey)?.[1] ??
    /^rolling_hours:(\d+)$/.exec(windowLabel)?.[1];
  const hours = found === undefined ? NaN : Number(found);
  return Number.isFinite(hours) && hours > 0 ? hours : null;
}

export function briefWindowLabel(meta: BriefMeta | undefined): { key: TranslationKey; params?: TranslationParams } {
  const hours = briefWindowHours(meta);
  if (hours === null) return { key: 'monitors.situationWindowLabel' };
  return { key: 'monitors.situationWindowRolling', params: { hours, days: Math.max(1, Math.round(hours / 24)) } };
}

export interface KeywordChip {
  text: string;
  kind: 'entity' | 'keyword';
}

const MAX_ENTITIES = 8;
const MAX_KEYWORDS = 5;

/** Entities first, then keywords, each trimmed and kept once regardless of letter case. */
export function topKeywords(
  entities: readonly unknown[] | undefined,
  keywords: readonly unknown[] | undefined,
): KeywordChip[] {
  const seen = new Set<string>();
  const chips: KeywordChip[] = [];
  const walk = (list: readonly unknown[] | undefined, kind: KeywordChip['kind'], limit: number) => {
    let added = 0;
    for (const value of list ?? []) {
      if (added >= limit) break;
      if (typeof value !== 'string') continue;
      const text = value.trim();
      const key = text.toLowerCase();
      if (text === '' || seen.has(key)) continue;
      seen.add(key);
      chips.push({ text, kind });
      added += 1;
    }
  };
  walk(entities, 'entity', MAX_ENTITIES);
  walk(keywords, 'keyword', MAX_KEYWORDS);
  return chips;
}

function validTime(value: string | null | undefined): number | null {
  if (!value) return null;
  const ms = Date.parse(value);
  return Number.isFinite(ms) ? ms : null;
}

/** The latest valid time among what the brief side, the newest development and the row report. */
export function lastUpdatedTime(
  intelligence: MonitorIntelligence | undefined,
  firstDevelopment: DevelopmentRecord | undefined,
  row: MonitorRecord | undefined,
): number | null {
  const development = firstDevelopment
    ? firstDevelopment.lastMeaningfulAt ||
      firstDevelopment.timelineAt ||
      firstDevelopment.occurredAt ||
      firstDevelopment.createdAt
    : undefined;
  const times = [intelligence?.lastActivityAt, development, row?.metrics?.lastActivityAt, row?.updatedAt]
    .map(validTime)
    .filter((ms): ms is number => ms !== null);
  return times.length === 0 ? null : Math.max(...times);
}

/** The titles of the first five developments, trimmed, empty ones left out. */
export function keyChanges(developments: readonly DevelopmentRecord[] | undefined): string[] {
  return (developments ?? [])
    .slice(0, 5)
    .map((d) => (d.title ?? '').trim())
    .filter((title) => title !== '');
}
