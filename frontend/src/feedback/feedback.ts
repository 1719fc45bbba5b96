import { serviceClient } from '@/api';
import { currentLanguage, deviceTimeZone, type TranslationKey } from '@/i18n';
import { paths } from '@/paths';

export const monitorSettingsPath = paths.monitorSettings;

export const FEEDBACK_CATEGORIES = [
  'false_positive',
  'false_negative',
  'intent_mismatch',
  'source_issue',
  'source_request',
  'brief_quality',
  'notification_noise',
  'other',
] as const;

export type FeedbackCategory = (typeof FEEDBACK_CATEGORIES)[number];
export type FeedbackSubject = 'notification' | 'monitor_overall' | 'feed_item';
export type FeedbackSurface =
  'notification_detail' | 'monitor_intel' | 'monitor_overall' | 'monitor_settings' | 'timeline_evidence';

/** What the opener knows about the place and the thing the feedback is about; every field given is sent. */
export interface FeedbackInit {
  monitorId: string;
  subjectType: FeedbackSubject;
  sourceSurface: FeedbackSurface;
  defaultCategory?: FeedbackCategory;
  notificationId?: string;
  alertId?: string;
  feedItemId?: string;
  clusterId?: string;
  relevanceScore?: number;
  recentHours?: number;
}

export interface FeedbackAnswer {
  duplicate?: boolean;
  [field: string]: unknown;
}

export const MIN_DESCRIPTION = 10;
export const MAX_DESCRIPTION = 2000;
/** Below this relevance the threshold hint would not help: the item was already a weak match. */
export const THRESHOLD_HINT_MIN = 0.45;

const NEEDS_DESCRIPTION: ReadonlySet<FeedbackCategory> = new Set([
  'false_negative',
  'intent_mismatch',
  'source_request',
]);

export function needsDescription(category: FeedbackCategory): boolean {
  return NEEDS_DESCRIPTION.has(category);
}

export const categoryKey = (category: FeedbackCategory) =>
  `feedback.monitorQuality.category.${category}` as TranslationKey;

/** The message key that stops a submission, or null when the text may be sent. Length is counted in UTF-16 units. */
export function descriptionProblem(category: FeedbackCategory, text: string): TranslationKey | null {
  return needsDescription(category) && text.trim().length < MIN_DESCRIPTION
    ? 'feedback.monitorQuality.bodyRequired'
    : null;
}

/** The percent shown in the threshold hint, or null when the hint does not apply. */
export function thresholdHintPercent(category: FeedbackCategory, relevanceScore: number | undefined): number | null {
  if (category !== 'false_positive') return null;
  if (typeof relevanceScore !== 'number' || !Number.isFinite(relevanceScore) || relevanceScore < THRESHOLD_HINT_MIN)
    return null;
  return Math.min(100, Math.max(0, Math.round(relevanceScore * 100)));
}

export function buildFeedbackBody(
  init: FeedbackInit,
  category: FeedbackCategory,
  text: string,
): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  // Only the fields the opener gave: a field set to undefined must not reach the wire as a key.
  for (const [key, value] of Object.entries(init)) {
    if (value !== undefined) body[key] = value;
  }
  body.category = category;
  const trimmed = text.trim();
  if (trimmed !== '') body.body = trimmed;
  body.platform = 'web';
  body.appVersion = 'web';
  body.locale = currentLanguage();
  body.timeZone = deviceTimeZone();
  return body;
}

export function submitMonitorQualityFeedback(body: Record<string, unknown>): Promise<FeedbackAnswer> {
  return serviceClient.post<FeedbackAnswer>('/feedback/monitor-quality', body);
}

export function successKey(category: FeedbackCategory, answer: FeedbackAnswer | null | undefined): TranslationKey {
  if (answer?.duplicate === true) return 'feedback.monitorQuality.successDuplicate';
  return category === 'source_request'
    ? 'feedback.monitorQuality.sourceRequestSuccess'
    : 'feedback.monitorQuality.success';
}
