import { act, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter } from 'react-router-dom';
import { ApiError } from '@/api';
import { QueryProvider, createQueryClient } from '@/query';
import type { GateTapeItem, HomeFeed } from '@/monitorModel';
import { monitorRecord } from '@/test-fixtures';

const api = vi.hoisted(() => ({
  listMonitors: vi.fn(),
  getMetricsSummary: vi.fn(),
  getHomeFeed: vi.fn(),
  getGateTape: vi.fn(),
}));
vi.mock('@/monitorModel', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/monitorModel')>()),
  ...api,
}));

const { HomeBriefPage } = await import('./HomeBriefPage');

const monitor = monitorRecord;

const tapeItem = (id: string, action = 'drop'): GateTapeItem => ({
  id,
  itemTitle: `Headline ${id}`,
  action,
  monitorId: 'm1',
  createdAt: new Date().toISOString(),
});

const feed = (): HomeFeed => ({
  todayCount: 2,
  items: [
    {
      id: 'd1',
      monitorId: 'm1',
      monitorTitle: 'Monitor m1',
      title: 'First development',
      timelineAt: new Date().toISOString(),
    },
    { id: 'd2', monitorId: 'm2', monitorTitle: 'Monitor m2', title: 'Undated development' },
  ],
});

function renderPage() {
  // Answers stay cached for the test's length, so the timers left are the page's own.
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, gcTime: Infinity } });
  return render(
    <QueryProvider client={client}>
      <MemoryRouter>
        <HomeBriefPage />
      </MemoryRouter>
    </QueryProvider>,
  );
}

const counter = (label: string) => screen.getByText(label, { exact: true }).parentElement!.querySelector('dd')!;
const currentRow = () => screen.getByTestId('gate-ticker').querySelector('[data-current]')!.textContent;

beforeEach(() => {
  vi.useFakeTimers();
  api.listMonitors.mockResolvedValue([monitor('m1'), monitor('m2', { createStatus: 'failed' }), monitor('m3')]);
  api.getMetricsSummary.mockResolvedValue({ gateStats: { total: 1234, drop: 1200 } });
  api.getHomeFeed.mockResolvedValue(feed());
  api.getGateTape.mockResolvedValue([tapeItem('a', 'wake'), tapeItem('b'), tapeItem('c')]);
});

afterEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
});

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

describe('HomeBriefPage', () => {
  it('loads the last 24 hours and shows the board and the developments of the day', async () => {
    renderPage();
    await settle();
    expect(api.listMonitors).toHaveBeenCalledWith(24);
    expect(api.getHomeFeed).toHaveBeenCalledWith(24);
    expect(api.getMetricsSummary).toHaveBeenCalledWith(24);
    expect(counter('Monitors')).toHaveTextContent('2');
    expect(counter('Judged today')).toHaveTextContent((1234).toLocaleString());
    expect(counter('Filtered')).toHaveTextContent((1200).toLocaleString());
    const developments = screen.getByRole('region', { name: '2 clues today' });
    expect(within(developments).getByRole('region', { name: 'Today' })).toHaveTextContent('First development');
    // An entry without a time sits in a group without a label and shows "--".
    const undated = within(developments).getByText('Undated development').closest('li')!;
    expect(undated).toHaveTextContent('--');
    expect(undated).toHaveTextContent('Source unavailable');
    expect(within(undated).getByRole('link')).toHaveAttribute('href', '/app/monitors?monitor=m2');
  });

  it('shows 0 judged and 0 filtered when the summary fails, and the rest of the page', async () => {
    api.getMetricsSummary.mockRejectedValue(new ApiError('summary down', 500));
    renderPage();
    await settle();
    expect(counter('Judged today')).toHaveTextContent('0');
    expect(counter('Filtered')).toHaveTextContent('0');
    expect(screen.getByText('First development')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('prompts for Watchdesk without monitors even when the feed has items', async () => {
    api.listMonitors.mockResolvedValue([monitor('gone', { createStatus: 'failed' })]);
    renderPage();
    await settle();
    expect(screen.getByText('You have no monitors yet. Create or subscribe in Watchdesk.')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Go to Watchdesk' })).toHaveAttribute('href', '/app/monitors/manage');
    expect(screen.queryByText('First development')).toBeNull();
    expect(screen.queryByTestId('home-side')).toBeNull();
  });

  it.each([
    ['its message', new ApiError('Feed unavailable', 503), 'Feed unavailable'],
    ['"Load failed" without one', new Error(''), 'Load failed'],
  ])('shows a failed home feed as %s, alone', async (_name, error, text) => {
    api.getHomeFeed.mockRejectedValue(error);
    renderPage();
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(text);
    // No placeholder waits under the error, and no count of 0 reads as a fact.
    expect(screen.queryByTestId('home-placeholders')).toBeNull();
    expect(screen.queryByText(/clues today/)).toBeNull();
    expect(screen.queryByText('You have no monitors yet. Create or subscribe in Watchdesk.')).toBeNull();
  });

  it('steps the ticker every 3.8 s and re-reads the tape every 20 s until the page is left', async () => {
    const view = renderPage();
    await settle();
    expect(currentRow()).toContain('Headline a');
    expect(currentRow()).toContain('Push');
    await act(() => vi.advanceTimersByTimeAsync(3800));
    expect(currentRow()).toContain('Headline b');
    await act(() => vi.advanceTimersByTimeAsync(3800 * 2));
    expect(currentRow()).toContain('Headline a');

    // A failed refresh keeps the tape on screen; a good one replaces it.
    api.getGateTape.mockRejectedValueOnce(new ApiError('tape down', 500));
    await act(() => vi.advanceTimersByTimeAsync(20_000 - 3800 * 3));
    expect(api.getGateTape).toHaveBeenCalledTimes(2);
    expect(screen.getByTestId('gate-ticker')).toHaveTextContent('Headline');
    api.getGateTape.mockResolvedValue([]);
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(api.getGateTape).toHaveBeenCalledTimes(3);
    expect(screen.getByTestId('gate-ticker')).toHaveTextContent('Listening');

    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(api.getGateTape).toHaveBeenCalledTimes(3);
  });

  it('keeps the newer tape when an older refresh answers after it', async () => {
    let answerSlow!: (items: GateTapeItem[]) => void;
    api.getGateTape
      .mockResolvedValueOnce([tapeItem('first')])
      .mockReturnValueOnce(new Promise((resolve) => (answerSlow = resolve)))
      .mockResolvedValueOnce([tapeItem('newest')]);
    renderPage();
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(40_000));
    expect(currentRow()).toContain('Headline newest');
    await act(async () => answerSlow([tapeItem('stale')]));
    expect(currentRow()).toContain('Headline newest');
  });
});
