// What a share card shows, built from the service's records. The card itself
// (ShareCard) only draws a model, so every rule of what goes on a card lives here.
import { publicSiteLabel } from '@/api';
import { formatMonthDay, formatStamp, translate } from '@/i18n';
import type { DevelopmentRecord, MonitorIntelligence, SourcePreview } from '@/monitorModel';

export interface ShareSource {
  displayName: string;
  avatarUrl: string | null;
}

export interface ShareRow {
  time: string;
  headline: string;
  sourceName: string;
  sources: ShareSource[];
}

export interface ShareCardModel {
  kind: 'notification' | 'developments' | 'brief';
  brand: string;
  footerTagline: string;
  site: string;
  kindLine: string;
  title: string;
  summary?: string;
  topic?: string;
  time?: string;
  sources?: ShareSource[];
  sourceTotal?: number;
  evidenceCount?: number;
  beat?: { time: string; title: string };
  triggerExcerpt?: string;
  rows?: ShareRow[];
  paragraphs?: string[];
}

/** The fields of a notification that its card reads; the display title and second line come already derived. */
export interface ShareableNotification {
  displayTitle: string;
  secondaryText?: string | null;
  body?: string | null;
  monitorTitle?: string | null;
  createdAt?: string | null;
  sourceDisplayName?: string | null;
  authorScreenName?: string | null;
  sourceAvatarUrl?: string | null;
}

function frame(): Pick<ShareCardModel, 'brand' | 'footerTagline' | 'site'> {
  return {
    brand: translate('brand.nameLeading') + translate('brand.nameAccent'),
    footerTagline: translate('share.footerTagline'),
    site: translate('share.site', { site: publicSiteLabel() }),
  };
}

const trimmed = (value: string | null | undefined) => (typeof value === 'string' ? value.trim() : '');

function topicOf(monitorTitle: string | null | undefined): string | undefined {
  const title = trimmed(monitorTitle);
  return title ? `${translate('share.metaTopic')} · ${title}` : undefined;
}

function parsed(value: string | null | undefined): number | null {
  if (typeof value !== 'string' || value.trim() === '') return null;
  const ms = Date.parse(value);
  return Number.isFinite(ms) ? ms : null;
}

/** The first non-empty of the development's times. */
export function developmentShareTime(development: DevelopmentRecord): string | null {
  for (const value of [
    development.timelineAt,
    development.occurredAt,
    development.lastMeaningfulAt,
    development.createdAt,
  ]) {
    if (typeof value === 'string' && value.trim() !== '') return value;
  }
  return null;
}

/** Every source preview, or failing those the primary source when it has a name or a picture. */
export function developmentSources(development: DevelopmentRecord): ShareSource[] {
  const previews: SourcePreview[] = Array.isArray(development.sourcePreviews) ? development.sourcePreviews : [];
  if (previews.length > 0) {
    return previews.map((preview) => ({
      displayName: trimmed(preview.displayName),
      avatarUrl: preview.avatarUrl || null,
    }));
  }
  const name = trimmed(development.primarySourceDisplayName);
  const avatar = development.primarySourceAvatarUrl || null;
  return name || avatar ? [{ displayName: name, avatarUrl: avatar }] : [];
}

/** "3/4 – 3/9" from a set of times, one date when they share a day, empty with no readable time. */
export function shareDateRange(times: readonly (string | null | undefined)[], timeZone: string): string {
  const valid = times
    .map(parsed)
    .filter((ms): ms is number => ms !== null)
    .sort((a, b) => a - b);
  if (valid.length === 0) return '';
  // The product's own form in the user's zone, as on the card's rows, never the browser's locale.
  const first = formatMonthDay(valid[0]!, timeZone);
  const last = formatMonthDay(valid[valid.length - 1]!, timeZone);
  return first === last || last === '' ? first : `${first} \u2013 ${last}`;
}

export function notificationShareModel(notification: ShareableNotification, timeZone: string): ShareCardModel {
  const title = notification.displayTitle;
  const sourceName =
    trimmed(notification.sourceDisplayName) ||
    (trimmed(notification.authorScreenName) ? `@${trimmed(notification.authorScreenName)}` : '');
  const sources = sourceName ? [{ displayName: sourceName, avatarUrl: notification.sourceAvatarUrl || null }] : [];
  const body = trimmed(notification.body);
  const triggerExcerpt = body && body !== title ? body : undefined;
  const secondary = notification.secondaryText ?? undefined;
  return {
    ...frame(),
    kind: 'notification',
    kindLine: translate('share.kindNotification'),
    title,
    summary: secondary && secondary !== triggerExcerpt ? secondary : undefined,
    topic: topicOf(notification.monitorTitle),
    time: formatStamp(notification.createdAt, timeZone),
    sources,
    sourceTotal: sources.length,
    triggerExcerpt,
  };
}

function latestBeat(development: DevelopmentRecord, timeZone: string): ShareCardModel['beat'] {
  const updates = Array.isArray(development.updates) ? development.updates : [];
  const last = [...updates].sort((a, b) => (parsed(a.at) ?? 0) - (parsed(b.at) ?? 0)).at(-1);
  const title = trimmed(last?.title);
  return last && title ? { time: formatStamp(last.at, timeZone), title } : undefined;
}

export function developmentShareModel(
  development: DevelopmentRecord,
  monitorTitle: string | null | undefined,
  timeZone: string,
): ShareCardModel {
  const sources = developmentSources(development);
  return {
    ...frame(),
    kind: 'notification',
    kindLine: translate('share.kindDevelopment'),
    title: trimmed(development.title) || '\u2014',
    summary: trimmed(development.summary) || undefined,
    topic: topicOf(monitorTitle),
    time: formatStamp(developmentShareTime(development), timeZone),
    sources,
    sourceTotal: sources.length,
    evidenceCount: Array.isArray(development.evidenceItemIds) ? development.evidenceItemIds.length : 0,
    beat: latestBeat(development, timeZone),
  };
}

function cardTitle(monitorTitle: string | null | undefined): string {
  return trimmed(monitorTitle) || translate('notifications.unnamedMonitor');
}

export function recentDevelopmentsShareModel(
  monitorTitle: string | null | undefined,
  developments: readonly DevelopmentRecord[],
  timeZone: string,
): ShareCardModel {
  const range = shareDateRange(developments.map(developmentShareTime), timeZone);
  return {
    ...frame(),
    kind: 'developments',
    kindLine: range ? translate('share.kindDevelopments', { range }) : translate('share.recentDevelopments'),
    title: cardTitle(monitorTitle),
    rows: developments.map((development) => {
      const sources = developmentSources(development);
      return {
        time: formatStamp(developmentShareTime(development), timeZone),
        headline: trimmed(development.title) || '\u2014',
        sources,
        sourceName: sources[0]?.displayName || '\u2014',
      };
    }),
  };
}

const BOLD = /\*\*([^*]+)\*\*/g;
const CITATION = /\[\[[0-9a-fA-F]{24}\]\]/g;
const ISO_TIMESTAMP = /(\d{4}-\d{2}-\d{2})T(\d{2}:\d{2})(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:\d{2}|[+-]\d{4}| UTC)?/g;

/** A brief paragraph as a card prints it: no bold or citation markers, short timestamps, tidy spacing. */
export function cleanShareParagraph(text: string): string {
  return text
    .replace(BOLD, '$1')
    .replace(CITATION, '')
    .replace(ISO_TIMESTAMP, '$1 $2')
    .replace(/[ \t]{2,}/g, ' ')
    .replace(/\s+([,.;:，。；])/g, '$1')
    .replace(/[^\S\n]+$/gm, '')
    .trim();
}

export function weeklyBriefShareModel(
  monitorTitle: string | null | undefined,
  intelligence: Pick<MonitorIntelligence, 'weeklyBrief' | 'briefMeta'>,
  timeZone: string,
): ShareCardModel {
  const range =
    shareDateRange([intelligence.briefMeta?.completedAt], timeZone) || trimmed(intelligence.briefMeta?.windowLabel);
  const paragraphs = Array.isArray(intelligence.weeklyBrief) ? intelligence.weeklyBrief : [];
  return {
    ...frame(),
    kind: 'brief',
    kindLine: range ? translate('share.kindBrief', { range }) : translate('share.weeklyBrief'),
    title: cardTitle(monitorTitle),
    paragraphs: paragraphs
      .map((paragraph) => (typeof paragraph === 'string' ? cleanShareParagraph(paragraph) : ''))
      .filter((paragraph) => paragraph !== ''),
  };
}
