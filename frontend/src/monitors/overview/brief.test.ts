// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  briefSegments,
  briefWindowLabel,
  cleanBriefParagraph,
  keyChanges,
  lastUpdatedTime,
  topKeywords,
} from './brief';

describe('brief paragraphs', () => {
  it.each([
    [
      'marker, time with seconds and offset, bold words',
      'Export rules tightened [[0123456789abcdef01234567]] at 2026-03-04T09:15:30.123+08:00 for **Helix** .',
      'Export rules tightened at 2026-03-04 09:15 for **Helix**.',
    ],
    [
      'Z and UTC suffixes',
      'Seen 2026-03-04T09:15Z and 2026-03-05T10:20:00 UTC',
      'Seen 2026-03-04 09:15 and 2026-03-05 10:20',
    ],
    ['offset without a colon', 'At 2026-03-04T23:59:59-0500 sharp', 'At 2026-03-04 23:59 sharp'],
    ['runs of blanks and tabs', 'a  \t b', 'a b'],
    ['space before full-width punctuation', '价格战 ， 持续 。', '价格战， 持续。'],
    ['line ends stripped, lines kept', 'one  \ntwo\t\n', 'one\ntwo'],
    ['a marker of the wrong length stays', '[[0123]] kept', '[[0123]] kept'],
  ])('%s', (_name, input, expected) => {
    expect(cleanBriefParagraph(input)).toBe(expected);
  });

  it.each([
    [
      'plain **bold** tail',
      [
        ['plain ', false],
        ['bold', true],
        [' tail', false],
      ],
    ],
    [
      '**a** and **b**',
      [
        ['a', true],
        [' and ', false],
        ['b', true],
      ],
    ],
    ['unclosed **bold stays literal', [['unclosed **bold stays literal', false]]],
    ['<img src=x onerror=alert(1)>', [['<img src=x onerror=alert(1)>', false]]],
  ] as const)('segments of %s', (text, expected) => {
    expect(briefSegments(text).map((s) => [s.text, s.bold])).toEqual(expected);
  });
});

describe('brief window label', () => {
  it.each([
    [{ periodKey: 'weekly_rolling:168h' }, 'monitors.situationWindowRolling', { hours: 168, days: 7 }],
    [{ periodKey: 'weekly:168h:2026-03-01' }, 'monitors.situationWindowRolling', { hours: 168, days: 7 }],
    [{ periodKey: 'rolling36h' }, 'monitors.situationWindowRolling', { hours: 36, days: 2 }],
    [
      { periodKey: 'week-12', windowLabel: 'rolling_hours:36' },
      'monitors.situationWindowRolling',
      { hours: 36, days: 2 },
    ],
    [{ windowLabel: 'rolling_hours:6' }, 'monitors.situationWindowRolling', { hours: 6, days: 1 }],
    [{ periodKey: ':0h' }, 'monitors.situationWindowLabel', undefined],
    [{}, 'monitors.situationWindowLabel', undefined],
    [undefined, 'monitors.situationWindowLabel', undefined],
  ])('%j', (meta, key, params) => {
    expect(briefWindowLabel(meta)).toEqual(params ? { key, params } : { key });
  });
});

describe('overview derived values', () => {
  it('keeps entities and keywords once regardless of case, within their limits', () => {
    expect(topKeywords(['Trade Bureau', ' trade bureau ', ''], ['TRADE BUREAU', 'chips'])).toEqual([
      { text: 'Trade Bureau', kind: 'entity' },
      { text: 'chips', kind: 'keyword' },
    ]);
    const many = Array.from({ length: 12 }, (_, i) => `e${i}`);
    const words = ['e0', ...Array.from({ length: 8 }, (_, i) => `k${i}`)];
    const chips = topKeywords(many, words);
    expect(chips.filter((c) => c.kind === 'entity')).toHaveLength(8);
    expect(chips.filter((c) => c.kind === 'keyword').map((c) => c.text)).toEqual(['k0', 'k1', 'k2', 'k3', 'k4']);
  });

  it('takes the latest valid time and the first five non-empty titles', () => {
    const dev = { id: 'd', title: ' A ', createdAt: '2026-01-01T00:00:00Z', lastMeaningfulAt: 'bad' };
    expect(
      lastUpdatedTime(
        { monitorId: 'm', intelligenceReady: true, weeklyBrief: [], lastActivityAt: '2026-01-02T00:00:00Z' },
        { ...dev, lastMeaningfulAt: '2026-01-03T00:00:00Z' },
        undefined,
      ),
    ).toBe(Date.parse('2026-01-03T00:00:00Z'));
    expect(lastUpdatedTime(undefined, undefined, undefined)).toBeNull();
    const devs = ['a', ' ', 'b', 'c', 'd', 'e', 'f'].map((title, i) => ({ ...dev, id: String(i), title }));
    expect(keyChanges(devs)).toEqual(['a', 'b', 'c', 'd']);
  });
});
