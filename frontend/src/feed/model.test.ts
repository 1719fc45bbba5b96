// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { clusterHint, contentRoleKey, isLongSummary, relevancePercent } from './model';

describe('feed item derived values', () => {
  it.each([
    [
      '4 items from 3 sources',
      { clusterId: 'c', clusterItemCount: 4, clusterSourceCount: 3 },
      { key: 'monitors.clusterMoreSources', params: { count: 2 } },
    ],
    [
      '4 items from one source',
      { clusterId: 'c', clusterItemCount: 4, clusterSourceCount: 1 },
      { key: 'monitors.clusterMoreItems', params: { count: 3 } },
    ],
    [
      '4 items, source count absent',
      { clusterId: 'c', clusterItemCount: 4 },
      { key: 'monitors.clusterMoreItems', params: { count: 3 } },
    ],
    ['a cluster of one', { clusterId: 'c', clusterItemCount: 1, clusterSourceCount: 5 }, null],
    ['counts absent', { clusterId: 'c' }, null],
    ['no cluster id', { clusterId: null, clusterItemCount: 9, clusterSourceCount: 9 }, null],
  ])('cluster hint: %s', (_name, item, expected) => {
    expect(clusterHint(item)).toEqual(expected);
  });

  it.each([
    [0.456, 46],
    [0.62, 62],
    [0, 0],
    [1.4, 100],
    [-0.2, 0],
    [null, null],
    [Number.NaN, null],
    [undefined, null],
  ])('relevance %s shows %s', (score, expected) => {
    expect(relevancePercent(score)).toBe(expected);
  });

  it.each([
    ['280 characters on one line', 'x'.repeat(280), false],
    ['281 characters on one line', 'x'.repeat(281), true],
    ['280 characters padded with blanks', `  ${'x'.repeat(280)}  `, false],
    ['three lines', 'a\nb\nc', false],
    ['four lines', 'a\nb\nc\nd', true],
    ['281 Chinese characters', '中'.repeat(281), true],
  ])('%s is long: %s', (_name, text, expected) => {
    expect(isLongSummary(text)).toBe(expected);
  });

  it.each([
    ['repost', 'feed.contentRole.repost'],
    ['authored_with_link', 'feed.contentRole.authoredWithLink'],
    ['media_only', 'feed.contentRole.mediaOnly'],
    ['poll', null],
    ['toString', null],
    [null, null],
  ])('content role %s has badge %s', (role, expected) => {
    expect(contentRoleKey(role)).toBe(expected);
  });
});
