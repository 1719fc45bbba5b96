// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { publicSiteLabel } from '@/api';
import type { DevelopmentRecord } from '@/monitorModel';
import {
  cleanShareParagraph,
  developmentShareModel,
  notificationShareModel,
  recentDevelopmentsShareModel,
  shareDateRange,
  weeklyBriefShareModel,
  type ShareableNotification,
} from './model';

const TZ = 'Asia/Shanghai';

const development = (fields: Partial<DevelopmentRecord> = {}): DevelopmentRecord => ({
  id: 'd1',
  title: ' Export rules tightened ',
  createdAt: '2026-03-01T00:00:00Z',
  ...fields,
});

const previews = (n: number) =>
  Array.from({ length: n }, (_, i) => ({
    sourceId: `s${i}`,
    displayName: ` Source ${i} `,
    avatarUrl: i === 0 ? 'https://img/0.png' : null,
  }));

describe('every card', () => {
  it('carries the brand, the tagline and the public site label', () => {
    const model = recentDevelopmentsShareModel('T', [], TZ);
    expect(model).toMatchObject({
      brand: 'Norvale',
      footerTagline: 'Most of it has nothing to do with you',
      site: publicSiteLabel(),
    });
    expect(publicSiteLabel('https://reports.example.org')).toBe('reports.example.org');
  });
});

describe('notification card', () => {
  const base: ShareableNotification = {
    displayTitle: 'Chip rules',
    secondaryText: 'More detail',
    body: ' Body text ',
    monitorTitle: ' Chips ',
    createdAt: '2026-03-04T01:02:00Z',
    sourceDisplayName: ' Reuters ',
    sourceAvatarUrl: 'https://img/r.png',
  };

  it.each<[string, Partial<ShareableNotification>, Record<string, unknown>]>([
    [
      'the full record',
      {},
      {
        kindLine: 'Notice',
        title: 'Chip rules',
        triggerExcerpt: 'Body text',
        summary: 'More detail',
        topic: 'Topic · Chips',
        time: '2026/03/04 09:02',
        sources: [{ displayName: 'Reuters', avatarUrl: 'https://img/r.png' }],
        sourceTotal: 1,
      },
    ],
    [
      'a body equal to the title',
      { body: 'Chip rules', secondaryText: null },
      { triggerExcerpt: undefined, summary: undefined },
    ],
    [
      'a second line equal to the trigger',
      { secondaryText: 'Body text' },
      { triggerExcerpt: 'Body text', summary: undefined },
    ],
    [
      'the author instead of a source',
      { sourceDisplayName: '  ', authorScreenName: ' jane ' },
      { sources: [{ displayName: '@jane', avatarUrl: 'https://img/r.png' }] },
    ],
    ['no source at all', { sourceDisplayName: null, authorScreenName: '' }, { sources: [], sourceTotal: 0 }],
    [
      'an unreadable time and no monitor title',
      { createdAt: 'yesterday', monitorTitle: '  ' },
      { time: '—', topic: undefined },
    ],
    [
      'empty title, body and source',
      { displayTitle: '', body: '', secondaryText: null, sourceDisplayName: null },
      { title: '', triggerExcerpt: undefined, summary: undefined, sources: [] },
    ],
  ])('%s', (_, fields, expected) => {
    expect(notificationShareModel({ ...base, ...fields }, TZ)).toMatchObject({ kind: 'notification', ...expected });
  });
});

describe('development card', () => {
  it.each<[string, Partial<DevelopmentRecord>, Record<string, unknown>]>([
    [
      'five previews, four evidence ids and updates out of order',
      {
        summary: '  ',
        timelineAt: '',
        occurredAt: '2026-03-02T10:00:00Z',
        sourcePreviews: previews(5),
        evidenceItemIds: ['a', 'b', 'c', 'd'],
        updates: [
          { at: '2026-03-03T00:00:00Z', title: ' Latest ' },
          { at: 'bad', title: 'Undated' },
          { at: '2026-03-02T00:00:00Z', title: 'Earlier' },
        ],
      },
      {
        kindLine: 'Development',
        title: 'Export rules tightened',
        summary: undefined,
        time: '2026/03/02 18:00',
        sourceTotal: 5,
        evidenceCount: 4,
        beat: { time: '2026/03/03 08:00', title: 'Latest' },
      },
    ],
    ['no title, no evidence', { title: '  ', evidenceItemIds: [] }, { title: '—', evidenceCount: 0, sources: [] }],
    ['forty evidence ids', { evidenceItemIds: Array.from({ length: 40 }, (_, i) => `e${i}`) }, { evidenceCount: 40 }],
    [
      'the primary source when there are no previews',
      { sourcePreviews: [], primarySourceDisplayName: ' Caixin ', primarySourceAvatarUrl: null },
      { sources: [{ displayName: 'Caixin', avatarUrl: null }], sourceTotal: 1 },
    ],
    [
      'a latest update without a title',
      { updates: [{ at: '2026-03-03T00:00:00Z', title: '  ' }] },
      { beat: undefined },
    ],
  ])('%s', (_, fields, expected) => {
    expect(developmentShareModel(development(fields), 'Chips', TZ)).toMatchObject({
      kind: 'notification',
      topic: 'Topic · Chips',
      ...expected,
    });
  });
});

describe('date range', () => {
  it.each<[string, (string | null)[], string]>([
    ['spread over days, sorted', ['2026-03-09T02:00:00Z', 'bad', '2026-03-04T02:00:00Z', null], '3/4 \u2013 3/9'],
    ['all on one day', ['2026-03-04T01:00:00Z', '2026-03-04T10:00:00Z'], '3/4'],
    ['one day in the zone, two in UTC', ['2026-03-04T17:00:00Z', '2026-03-05T02:00:00Z'], '3/5'],
    ['nothing readable', ['bad', null], ''],
  ])('%s', (_, times, range) => {
    expect(shareDateRange(times, TZ)).toBe(range);
  });

  it('keeps the product’s form whatever the browser’s locale', () => {
    const BrowserFormat = Intl.DateTimeFormat;
    const british = (locales?: string | string[], options?: Intl.DateTimeFormatOptions) =>
      new BrowserFormat(locales ?? 'en-GB', options);
    vi.stubGlobal('Intl', { ...Intl, DateTimeFormat: british });
    try {
      expect(shareDateRange(['2026-12-13T02:00:00Z', '2026-12-17T03:02:00Z'], TZ)).toBe('12/13 \u2013 12/17');
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('last five developments card', () => {
  it('builds one row per development in the order received', () => {
    const model = recentDevelopmentsShareModel(
      '  ',
      [
        development({ timelineAt: '2026-03-09T02:00:00Z', sourcePreviews: previews(2) }),
        development({ title: '', createdAt: '2026-03-04T02:00:00Z' }),
      ],
      TZ,
    );
    expect(model).toMatchObject({
      kind: 'developments',
      kindLine: 'Last 5 · 3/4 \u2013 3/9',
      title: 'Untitled monitor',
    });
    expect(model.rows).toEqual([
      {
        time: '2026/03/09 10:00',
        headline: 'Export rules tightened',
        sourceName: 'Source 0',
        sources: [
          { displayName: 'Source 0', avatarUrl: 'https://img/0.png' },
          { displayName: 'Source 1', avatarUrl: null },
        ],
      },
      { time: '2026/03/04 10:00', headline: '—', sourceName: '—', sources: [] },
    ]);
  });

  it('falls back to the plain kind line without a readable time', () => {
    expect(recentDevelopmentsShareModel('T', [development({ createdAt: 'bad' })], TZ).kindLine).toBe(
      'Last 5 developments',
    );
  });
});

describe('weekly brief card', () => {
  it.each<[string, string, string]>([
    [
      'bold, citation and a timestamp with seconds and Z',
      'On **2026-03-04T09:15:30Z** rates rose [[0123456789abcdef01234567]] .',
      'On 2026-03-04 09:15 rates rose.',
    ],
    [
      'offsets and UTC',
      'At 2026-03-04T09:15+08:00, 2026-03-04T09:15-0500 and 2026-03-04T09:15 UTC',
      'At 2026-03-04 09:15, 2026-03-04 09:15 and 2026-03-04 09:15',
    ],
    ['a pair around an asterisk stays', '**a*b** x', '**a*b** x'],
    ['a marker of 23 digits stays', 'x [[0123456789abcdef0123456]]', 'x [[0123456789abcdef0123456]]'],
    ['spaces, tabs and full-width punctuation', '  a \t b  ，c  。\nd   \n', 'a b，c。\nd'],
  ])('cleans %s', (_, text, cleaned) => {
    expect(cleanShareParagraph(text)).toBe(cleaned);
  });

  it('takes the range from completedAt, else the window label, and drops empty paragraphs', () => {
    expect(
      weeklyBriefShareModel(
        'Chips',
        { weeklyBrief: ['**x**', '[[0123456789abcdef01234567]]'], briefMeta: { completedAt: '2026-03-04T02:00:00Z' } },
        TZ,
      ),
    ).toMatchObject({ kind: 'brief', kindLine: 'Weekly brief · 3/4', title: 'Chips', paragraphs: ['x'] });
    expect(
      weeklyBriefShareModel(
        'Chips',
        { weeklyBrief: ['  '], briefMeta: { completedAt: 'bad', windowLabel: ' rolling ' } },
        TZ,
      ),
    ).toMatchObject({
      kindLine: 'Weekly brief · rolling',
      paragraphs: [],
    });
    expect(weeklyBriefShareModel('Chips', { weeklyBrief: [] }, TZ).kindLine).toBe('Weekly brief');
  });

  it('keeps a paragraph of 10,000 characters whole', () => {
    const long = 'word '.repeat(2000);
    expect(weeklyBriefShareModel('Chips', { weeklyBrief: [long] }, TZ).paragraphs).toEqual([long.trim()]);
  });
});
