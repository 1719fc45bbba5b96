// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  buildFeedbackBody,
  descriptionProblem,
  thresholdHintPercent,
  type FeedbackCategory,
  type FeedbackInit,
} from './feedback';

afterEach(() => vi.restoreAllMocks());

describe('feedback rules', () => {
  it.each<[FeedbackCategory, string, boolean]>([
    ['false_negative', '123456789', false],
    ['false_negative', '1234567890', true],
    ['false_negative', '   123456789   ', false],
    ['source_request', '中文十个字符的说明文', true],
    ['intent_mismatch', '          ', false],
    ['other', '', true],
    ['false_positive', '  ', true],
  ])('%s with %j may be sent: %s', (category, text, ok) => {
    expect(descriptionProblem(category, text) === null).toBe(ok);
  });

  it.each<[FeedbackCategory, number | undefined, number | null]>([
    ['false_positive', 0.62, 62],
    ['false_positive', 0.45, 45],
    ['false_positive', 0.44, null],
    ['false_positive', 1.7, 100],
    ['false_positive', Number.NaN, null],
    ['false_positive', undefined, null],
    ['other', 0.9, null],
  ])('threshold hint for %s at %s: %s', (category, score, expected) => {
    expect(thresholdHintPercent(category, score)).toBe(expected);
  });

  it('sends only the fields the opener gave, the trimmed text, and the client context', () => {
    const init: FeedbackInit = {
      monitorId: 'm1',
      subjectType: 'notification',
      sourceSurface: 'notification_detail',
      notificationId: 'n1',
      alertId: undefined,
    };
    const body = buildFeedbackBody(init, 'false_negative', '  missed the launch  ');
    expect(body).toEqual({
      monitorId: 'm1',
      subjectType: 'notification',
      sourceSurface: 'notification_detail',
      notificationId: 'n1',
      category: 'false_negative',
      body: 'missed the launch',
      platform: 'web',
      appVersion: 'web',
      locale: expect.stringMatching(/^(en|zh-CN|ja|ko)$/),
      timeZone: expect.any(String),
    });
    expect(Object.keys(body)).not.toContain('alertId');
  });

  it('leaves the body out when the text is only blanks', () => {
    const body = buildFeedbackBody(
      { monitorId: 'm', subjectType: 'monitor_overall', sourceSurface: 'monitor_intel', recentHours: 2160 },
      'other',
      ' \n ',
    );
    expect(body).not.toHaveProperty('body');
    expect(body.recentHours).toBe(2160);
  });
});
