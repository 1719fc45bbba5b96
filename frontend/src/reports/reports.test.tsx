import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  HomeReportsList,
  REPORT_SEEN_EVENT,
  ReportHeaderLink,
  UnseenReportsBar,
  absoluteReportUrl,
  homeReportOrder,
  isReportUnseen,
  markReportSeen,
  publicReportPath,
  publicReportUrl,
  reportEntries,
  reportLanguage,
  reportSeenKey,
  unseenReportEntries,
  type ReportEntry,
} from '.';

const DAY = 86_400_000;
const NOW = Date.parse('2026-03-20T12:00:00Z');
const ago = (days: number) => new Date(NOW - days * DAY).toISOString();

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('report address', () => {
  it.each([
    ['topic', 'en', '/r/topic/en'],
    ['topic', 'zh-CN', '/r/topic'],
    ['  spaced  ', 'en', '/r/spaced/en'],
    ['a/b', 'zh-CN', '/r/a%2Fb'],
    ['芯片 出口', 'en', '/r/%E8%8A%AF%E7%89%87%20%E5%87%BA%E5%8F%A3/en'],
  ] as const)('%j in %s is %s', (slug, language, path) => {
    expect(publicReportPath(slug, language)).toBe(path);
    expect(absoluteReportUrl(slug, language, 'https://reports.example')).toBe(`https://reports.example${path}`);
  });

  it.each([
    ['zh-CN', 'zh-CN'],
    ['ZH-tw', 'zh-CN'],
    ['en', 'en'],
    ['ja', 'en'],
    ['ko', 'en'],
  ])('the UI language %s reads the %s report', (ui, report) => {
    expect(reportLanguage(ui)).toBe(report);
  });

  it('is absolute inside the shell and the bare path in a browser', () => {
    expect(publicReportUrl('x', 'en')).toBe('/r/x/en');
    window.__NORVALE__ = { invoke: async () => null, listen: async () => () => {} };
    try {
      expect(publicReportUrl('x', 'en')).toMatch(/^https?:\/\/[^/]+\/r\/x\/en$/);
    } finally {
      delete window.__NORVALE__;
    }
  });
});

describe('"New" rule and seen memory', () => {
  it.each([
    ['fresh, never opened', 'slug', ago(1), undefined, true],
    ['exactly 14 days old', 'slug', ago(14), undefined, true],
    ['15 days old, never opened', 'slug', ago(15), undefined, false],
    ['15 days old, older version opened', 'slug', ago(15), ago(20), false],
    ['opened this version', 'slug', ago(1), ago(1), false],
    ['a newer version since', 'slug', ago(1), ago(2), true],
    ['stored value unreadable', 'slug', ago(1), 'garbage', true],
    ['generatedAt unreadable', 'slug', 'not a date', undefined, false],
    ['generatedAt missing', 'slug', null, undefined, false],
    ['generatedAt in the future', 'slug', new Date(NOW + DAY).toISOString(), undefined, true],
    ['blank slug', '   ', ago(1), undefined, false],
  ])('%s', (_, slug, generatedAt, stored, expected) => {
    if (stored !== undefined) localStorage.setItem(reportSeenKey('slug', 'en'), stored);
    expect(isReportUnseen(slug, 'en', generatedAt, NOW)).toBe(expected);
  });

  it('keeps the Chinese and the English report apart and trims the slug in the key', () => {
    const events: unknown[] = [];
    window.addEventListener(REPORT_SEEN_EVENT, (event) => events.push((event as CustomEvent).detail));
    markReportSeen('  topic ', 'zh-CN', ago(1), NOW);
    expect(localStorage.getItem('norvale:report-seen:topic:zh-CN')).toBe(ago(1));
    expect(isReportUnseen('topic', 'zh-CN', ago(1), NOW)).toBe(false);
    expect(isReportUnseen('topic', 'en', ago(1), NOW)).toBe(true);
    expect(events).toEqual([{ slug: 'topic' }]);
  });

  it('stores the time of opening when the version time is unreadable, and ignores a blank slug', () => {
    markReportSeen('topic', 'en', 'soon', NOW);
    expect(localStorage.getItem(reportSeenKey('topic', 'en'))).toBe(new Date(NOW).toISOString());
    markReportSeen('  ', 'en', ago(1), NOW);
    expect(Object.keys(localStorage)).toEqual([reportSeenKey('topic', 'en')]);
  });

  it('survives a storage that cannot be read or written', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(isReportUnseen('topic', 'en', ago(1), NOW)).toBe(true);
    expect(() => markReportSeen('topic', 'en', ago(1), NOW)).not.toThrow();
    expect(isReportUnseen('topic', 'en', ago(1), NOW)).toBe(true);
  });
});

const entry = (id: string, generatedAt: string | null): ReportEntry => ({
  id,
  title: `Monitor ${id}`,
  slug: `s-${id}`,
  generatedAt,
});

describe('home report lists', () => {
  it('keeps monitors with a non-blank slug, trimmed, in list order', () => {
    expect(
      reportEntries([
        { id: 'a', title: 'A', publicReportSlug: ' a ', publicReportGeneratedAt: ago(1) },
        { id: 'b', title: 'B', publicReportSlug: '  ' },
        { id: 'c', title: 'C' },
        { id: 'd', title: 'D', publicReportSlug: 'd', publicReportGeneratedAt: null },
      ]),
    ).toEqual([
      { id: 'a', title: 'A', slug: 'a', generatedAt: ago(1) },
      { id: 'd', title: 'D', slug: 'd', generatedAt: null },
    ]);
  });

  it('shows the three unseen newest first; opening one lets the newest seen report move up', () => {
    const entries = [
      entry('u1', ago(3)),
      entry('s1', ago(0.5)),
      entry('u2', ago(1)),
      entry('s2', ago(0.2)),
      entry('u3', ago(2)),
    ];
    markReportSeen('s-s1', 'en', ago(0.5), NOW);
    markReportSeen('s-s2', 'en', ago(0.2), NOW);
    expect(homeReportOrder(entries, 'en', NOW).map((e) => e.id)).toEqual(['u2', 'u3', 'u1']);
    markReportSeen('s-u3', 'en', ago(2), NOW);
    expect(homeReportOrder(entries, 'en', NOW).map((e) => e.id)).toEqual(['u2', 'u1', 's2']);
    expect(unseenReportEntries(entries, 'en', NOW).map((e) => e.id)).toEqual(['u2', 'u1']);
  });

  it('counts a missing or unreadable time as the oldest and keeps equal entries in order', () => {
    const entries = [entry('x', null), entry('y', 'bad'), entry('z', ago(30))];
    expect(homeReportOrder(entries, 'en', NOW).map((e) => e.id)).toEqual(['z', 'x', 'y']);
  });
});

describe('report links on screen', () => {
  it('the header link drops its mark when opened and takes it back for a newer version', () => {
    const generated = new Date(Date.now() - DAY).toISOString();
    const { rerender } = render(<ReportHeaderLink slug="topic" generatedAt={generated} />);
    const link = screen.getByRole('link', { name: 'Topic report · New' });
    expect(link).toHaveAttribute('href', '/r/topic/en');
    expect(link).toHaveAttribute('target', '_blank');
    expect(link).toHaveAttribute('rel', 'noopener noreferrer');
    fireEvent.click(link);
    expect(screen.getByRole('link', { name: 'Topic report' })).toBeInTheDocument();
    rerender(<ReportHeaderLink slug="topic" generatedAt={new Date().toISOString()} />);
    expect(screen.getByRole('link', { name: 'Topic report · New' })).toBeInTheDocument();
  });

  it('a middle click marks seen, and other links of the same report follow', () => {
    const generated = new Date(Date.now() - DAY).toISOString();
    render(
      <>
        <ReportHeaderLink slug="topic" generatedAt={generated} />
        <HomeReportsList
          entries={[{ id: 'm', title: 'Chips', slug: 'topic', generatedAt: generated }]}
          timeZone="UTC"
        />
      </>,
    );
    expect(screen.getByRole('link', { name: 'Chips · Topic report · New' })).toBeInTheDocument();
    fireEvent(
      screen.getByRole('link', { name: 'Topic report · New' }),
      new MouseEvent('auxclick', { bubbles: true, button: 1 }),
    );
    expect(screen.getByRole('link', { name: 'Chips · Topic report' })).toBeInTheDocument();
  });

  it('the clicked link clears its mark even when storage refuses the write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    render(<ReportHeaderLink slug="topic" generatedAt={new Date().toISOString()} />);
    fireEvent.click(screen.getByRole('link', { name: 'Topic report · New' }));
    expect(screen.getByRole('link', { name: 'Topic report' })).toBeInTheDocument();
  });

  it('follows the storage event of another window', () => {
    render(<ReportHeaderLink slug="topic" generatedAt={new Date(Date.now() - DAY).toISOString()} />);
    act(() => {
      localStorage.setItem(reportSeenKey('topic', 'en'), new Date().toISOString());
      window.dispatchEvent(new StorageEvent('storage', { key: reportSeenKey('topic', 'en') }));
    });
    expect(screen.getByRole('link', { name: 'Topic report' })).toBeInTheDocument();
  });

  it('the unseen bar turns from a list into a single link when one of two is opened', () => {
    const entries = [
      entry('a', new Date(Date.now() - DAY).toISOString()),
      entry('b', new Date(Date.now() - 2 * DAY).toISOString()),
    ];
    render(<UnseenReportsBar entries={entries} timeZone="UTC" />);
    const toggle = screen.getByRole('button', { name: /Topic reports · 2 new/ });
    fireEvent.click(toggle);
    expect(toggle).toHaveAttribute('aria-expanded', 'true');
    const rows = screen.getAllByRole('link');
    expect(rows.map((row) => row.getAttribute('href'))).toEqual(['/r/s-a/en', '/r/s-b/en']);
    fireEvent.click(rows[0]!);
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.getByRole('link', { name: 'Topic reports · 1 new · Monitor b' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('link'));
    expect(screen.queryByTestId('unseen-reports')).toBeNull();
  });
});
