// The notification record as the service sends it, and the display rules that
// every surface showing one shares.

export interface NotificationRecord {
  id: string;
  title: string;
  body: string;
  monitorId: string;
  monitorTitle: string;
  alertId: string;
  developmentId: string | null;
  developmentEvent: string;
  notificationKind: string;
  readAt: string | null;
  createdAt: string;
  sourceId: string | null;
  sourceDisplayName: string | null;
  authorScreenName: string | null;
  sourceAvatarUrl: string | null;
  link: string | null;
  feedItemId: string | null;
  urgencyScore?: number | null;
  reasonCode: string | null;
}

/** Payload of `notification.created`. */
export interface NotificationCreatedEvent {
  notificationId: string;
  title: string;
  body: string;
  monitorTitle?: string;
  severity?: string;
  createdAt: string;
  replayed?: boolean;
}

export type EventKind = 'created' | 'updated' | 'other';
export type UrgencyLevel = 'high' | 'medium' | 'low' | 'unset';

const trimmed = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

type TextFields = Pick<NotificationRecord, 'title' | 'body' | 'monitorTitle'>;

export function displayTitle(record: TextFields): string {
  const t = trimmed(record.title);
  const b = trimmed(record.body);
  const m = trimmed(record.monitorTitle);
  if (b && (!t || t === m || t === b)) return b;
  if (t && t !== m) return t;
  return b || t || m;
}

/** The second line, or null when there is none. */
export function secondaryText(record: TextFields): string | null {
  const shown = displayTitle(record);
  const m = trimmed(record.monitorTitle);
  for (const candidate of [trimmed(record.body), trimmed(record.title)]) {
    if (candidate && candidate !== shown && candidate !== m) return candidate;
  }
  return null;
}

/** The source's name, else "@" and the author; empty when neither is known. */
export function sourceLabel(record: Pick<NotificationRecord, 'sourceDisplayName' | 'authorScreenName'>): string {
  const name = trimmed(record.sourceDisplayName);
  if (name) return name;
  const author = trimmed(record.authorScreenName);
  return author ? `@${author}` : '';
}

export function eventKind(record: Pick<NotificationRecord, 'notificationKind' | 'developmentEvent'>): EventKind {
  if (record.notificationKind === 'monitor_update') return 'other';
  return record.developmentEvent === 'updated' ? 'updated' : 'created';
}

/** The score clamped to [0, 1], or null when it is not a finite number. */
export function clampedUrgency(score: unknown): number | null {
  if (typeof score !== 'number' || !Number.isFinite(score)) return null;
  return Math.min(1, Math.max(0, score));
}

export function urgencyLevel(score: unknown): UrgencyLevel {
  const value = clampedUrgency(score);
  if (value === null) return 'unset';
  if (value >= 0.75) return 'high';
  if (value >= 0.45) return 'medium';
  return 'low';
}

/** "46%" for 0.456; null without a usable score. */
export function urgencyPercent(score: unknown): string | null {
  const value = clampedUrgency(score);
  return value === null ? null : `${Math.round(value * 100)}%`;
}

export function isUnread(record: Pick<NotificationRecord, 'readAt'>): boolean {
  return record.readAt === null || record.readAt === undefined;
}

/** The link when it is an http(s) address, the only kind ever opened; else null. */
export function openableLink(link: string | null | undefined): string | null {
  const value = trimmed(link);
  if (!value) return null;
  try {
    const url = new URL(value);
    return url.protocol === 'http:' || url.protocol === 'https:' ? value : null;
  } catch {
    return null;
  }
}
