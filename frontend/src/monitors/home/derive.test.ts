// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { GateTapeItem, MonitorRecord } from '@/monitorModel';
import { monitorRecord } from '@/test-fixtures';
import { boardCounters, clockLine, dedupeTape, feedSourceLine, heatRows, tickerRows, visibleMonitors } from './derive';

function monitor(id: string, fields: Partial<MonitorRecord> = {}): MonitorRecord {
  return monitorRecord(id, { sourceIds: ['s1', 's2'], ...fields });
}

function tape(id: string, fields: Partial<GateTapeItem> = {}): GateTapeItem {
  return {
    id,
    itemTitle: `Item ${id}`,
    title: `Item ${id}`,
    action: 'drop',
    monitorId: 'm1',
    createdAt: '2026-01-01T00:00:00Z',
    ...fields,
  };
}

describe('visible monitors and board counters', () => {
  const list = [
    monitor('quiet'),
    monitor('broken', { createStatus: 'failed', metrics: { newLast24h: 99, heatIndex: 9 } }),
    monitor('busy', { metrics: { newLast24h: 5, heatIndex: 2 } }),
    monitor('new', { createStatus: 'processing', sourceIds: [], metrics: { newLast24h: 1 } }),
    monitor('also-quiet', { metrics: { newLast24h: 0 } }),
  ];

  it('leaves out failed monitors and puts the busiest first, ties in the service order', () => {
    const visible = visibleMonitors(list);
    expect(visible.map((m) => m.id)).toEqual(['busy', 'new', 'quiet', 'also-quiet']);
    expect(visible[1]).toMatchObject({
      ready: false,
      sourceCount: 0,
      heatIndex: null,
      link: '/app/monitors?monitor=new',
    });
    expect(visible[0]).toMatchObject({ ready: true, sourceCount: 2, heatIndex: 2, newLast24h: 5 });
  });

  it.each([
    ['a full summary', { gateStats: { total: 1200, drop: 1100 } }, { judged: 1200, filtered: 1100 }],
    ['no summary (the call failed)', null, { judged: 0, filtered: 0 }],
    ['a summary without gate stats', {} as never, { judged: 0, filtered: 0 }],
  ])('counts the visible monitors and the gate stats of %s', (_name, summary, expected) => {
    expect(boardCounters(visibleMonitors(list), summary)).toEqual({ monitors: 4, ...expected });
  });

  it('keeps failed monitors out of heat as well', () => {
    expect(heatRows(visibleMonitors(list)).map((row) => row.monitor.id)).toEqual(['busy']);
  });
});

describe('gate ticker', () => {
  it('drops repeated headlines, using the item title, then the title, then the id', () => {
    const entries = dedupeTape([
      tape('1', { itemTitle: '  Same  ' }),
      tape('2', { itemTitle: '', title: 'Same' }),
      tape('3', { itemTitle: undefined, title: '   ' }),
      tape('4', { itemTitle: 'Other' }),
    ]);
    expect(entries.map((e) => [e.item.id, e.headline])).toEqual([
      ['1', 'Same'],
      ['3', 'id:3'],
      ['4', 'Other'],
    ]);
  });

  it('shows four distinct rows of a five-entry tape three at a time, wrapping around', () => {
    const entries = dedupeTape([tape('a'), tape('b'), tape('c', { itemTitle: 'Item a' }), tape('d'), tape('e')]);
    expect(entries.map((e) => e.item.id)).toEqual(['a', 'b', 'd', 'e']);
    const shown = (position: number) =>
      tickerRows(entries, position)
        .map((row) => (row.current ? `[${row.entry.item.id}]` : row.entry.item.id))
        .join(' ');
    expect([0, 1, 2, 3, 4].map(shown)).toEqual(['e [a] b', 'a [b] d', 'b [d] e', 'd [e] a', 'e [a] b']);
  });

  it('alternates two entries with the faded one below the current one', () => {
    const entries = ['x', 'y'];
    expect(tickerRows(entries, 0)).toEqual([
      { entry: 'x', current: true },
      { entry: 'y', current: false },
    ]);
    expect(tickerRows(entries, 1)).toEqual([
      { entry: 'y', current: true },
      { entry: 'x', current: false },
    ]);
  });

  it('shows a single entry alone and nothing for an empty tape', () => {
    expect(tickerRows(['only'], 7)).toEqual([{ entry: 'only', current: true }]);
    expect(tickerRows([], 3)).toEqual([]);
  });
});

describe('heat bars', () => {
  const hot = (heat: Array<number | null>) =>
    visibleMonitors(heat.map((h, i) => monitor(`m${i}`, { metrics: { heatIndex: h } })));

  it.each([
    ['scaled by at least 10, never under 8 %', [2.0, null, 1.0, 0.3], [20, 10, 8]],
    ['scaled by the highest shown above 10', [5, 20, 10, 1], [100, 50, 25]],
  ])('bars are %s', (_name, heat, widths) => {
    expect(heatRows(hot(heat)).map((row) => row.width)).toEqual(widths);
  });

  it('keeps the list order among equal heat', () => {
    expect(heatRows(hot([3, 4, 3, 3])).map((row) => row.monitor.id)).toEqual(['m1', 'm0', 'm2']);
  });
});

describe('live clock line', () => {
  it.each([
    ['Asia/Kolkata', '2026-01-15T12:00:00Z', '17:30 UTC+5.5'],
    ['America/New_York', '2026-01-15T12:00:00Z', '07:00 UTC-5'],
    ['America/New_York', '2026-07-15T12:00:00Z', '08:00 UTC-4'],
    ['Asia/Shanghai', '2026-01-15T16:30:59Z', '00:30 UTC+8'],
    ['UTC', '2026-01-15T12:00:00Z', '12:00 UTC+0'],
  ])('in %s at %s reads %s', (zone, at, expected) => {
    expect(clockLine(Date.parse(at), zone)).toBe(expected);
  });
});

describe('source line of a development', () => {
  const preview = (n: number) => ({ sourceId: `s${n}`, displayName: ` Source ${n} `, avatarUrl: null });

  it('shows up to three avatars, the first name and the count of the rest', () => {
    const line = feedSourceLine({ sourcePreviews: [1, 2, 3, 4, 5].map(preview) });
    expect(line.shown.map((p) => p.sourceId)).toEqual(['s1', 's2', 's3']);
    expect(line).toMatchObject({ name: 'Source 1', more: 2 });
    expect(feedSourceLine({ sourcePreviews: undefined })).toEqual({ shown: [], name: '', more: 0 });
  });
});
