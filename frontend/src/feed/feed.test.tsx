import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLanguage } from '@/i18n';
import { QueryProvider } from '@/query';
import type { FeedItemRecord } from './model';
import { deferred } from '@/test-fixtures';

const api = vi.hoisted(() => ({
  getFeedItem: vi.fn(),
  getFeedItemTranslation: vi.fn(),
  listMonitorFeedItems: vi.fn(),
  listClusterItems: vi.fn(),
}));
vi.mock('./model', async (importOriginal) => ({ ...(await importOriginal<typeof import('./model')>()), ...api }));

const { useFeedItemTranslation } = await import('./useFeedItemTranslation');
const { EvidenceTab } = await import('./EvidenceTab');
const { EvidenceRow } = await import('./EvidenceRow');
const { readerStore } = await import('./readerStore');

const item = (id: string, fields: Partial<FeedItemRecord> = {}): FeedItemRecord => ({
  id,
  title: `Item ${id}`,
  summary: `Summary ${id}`,
  publishedAt: '2026-12-16T08:00:00Z',
  ...fields,
});

afterEach(() => {
  vi.useRealTimers();
  for (const fn of Object.values(api)) fn.mockReset();
  readerStore.getState().closeReader();
});

describe('useFeedItemTranslation', () => {
  afterEach(() => setLanguage('en'));

  it('shows the translated text only while on, and each switch-on reads "Translating…" until it answers', async () => {
    api.getFeedItemTranslation.mockResolvedValueOnce({ title: '标题', summary: '' });
    const { result } = renderHook(() => useFeedItemTranslation('f1'), { wrapper: QueryProvider });
    expect(result.current.labelKey).toBe('feed.translate');
    await act(async () => result.current.toggle());
    expect(result.current.title('Title')).toBe('标题');
    // An empty translated summary keeps the original.
    expect(result.current.summary('Original')).toBe('Original');
    expect(result.current.labelKey).toBe('feed.showOriginal');
    await act(async () => result.current.toggle());
    expect(result.current.title('Title')).toBe('Title');

    // The earlier translation in the cache is not shown in place of the new request's answer.
    const fresh = deferred<{ title: string; summary: string }>();
    api.getFeedItemTranslation.mockReturnValueOnce(fresh.promise);
    act(() => result.current.toggle());
    expect(result.current.title('Title')).toBe('Title');
    expect(result.current.labelKey).toBe('feed.translating');
    expect(api.getFeedItemTranslation).toHaveBeenCalledTimes(2);
    await act(async () => fresh.resolve({ title: '新标题', summary: '摘要' }));
    expect(result.current.title('Title')).toBe('新标题');
    expect(result.current.summary('Original')).toBe('摘要');

    // An answer equal to the last one still ends the request.
    await act(async () => result.current.toggle());
    api.getFeedItemTranslation.mockResolvedValueOnce({ title: '新标题', summary: '摘要' });
    await act(async () => result.current.toggle());
    expect(result.current.labelKey).toBe('feed.showOriginal');
    expect(api.getFeedItemTranslation).toHaveBeenCalledTimes(3);

    // A failed request after a successful one leaves the original and "Translate".
    await act(async () => result.current.toggle());
    const failing = deferred<never>();
    api.getFeedItemTranslation.mockReturnValueOnce(failing.promise);
    act(() => result.current.toggle());
    expect(result.current.labelKey).toBe('feed.translating');
    expect(result.current.title('Title')).toBe('Title');
    await act(async () => failing.reject(new Error('down')));
    expect(result.current.labelKey).toBe('feed.translate');
    expect(result.current.title('Title')).toBe('Title');
    expect(result.current.showTranslation).toBe(false);
  });

  it('returns to "Translate" after a failure and drops a late answer for an item no longer shown', async () => {
    const failing = deferred<never>();
    api.getFeedItemTranslation.mockReturnValueOnce(failing.promise);
    const { result, rerender } = renderHook(({ id }) => useFeedItemTranslation(id), {
      initialProps: { id: 'f1' },
      wrapper: QueryProvider,
    });
    act(() => result.current.toggle());
    expect(result.current.labelKey).toBe('feed.translating');
    expect(result.current.translating).toBe(true);
    await act(async () => failing.reject(new Error('slow')));
    expect(result.current.labelKey).toBe('feed.translate');
    expect(result.current.title('First')).toBe('First');

    const late = deferred<{ title: string; summary: string }>();
    api.getFeedItemTranslation.mockReturnValueOnce(late.promise);
    await act(async () => result.current.toggle());
    expect(api.getFeedItemTranslation).toHaveBeenCalledTimes(2);
    expect(result.current.labelKey).toBe('feed.translating');
    rerender({ id: 'f2' });
    expect(result.current.labelKey).toBe('feed.translate');
    await act(async () => late.resolve({ title: 'Stale', summary: 'Stale' }));
    expect(result.current.title('Second')).toBe('Second');
    expect(result.current.showTranslation).toBe(false);
    // Back on the first item it starts untranslated again.
    rerender({ id: 'f1' });
    expect(result.current.title('First')).toBe('First');
    expect(result.current.showTranslation).toBe(false);
  });

  it('asks again in the new language instead of showing the previous one', async () => {
    api.getFeedItemTranslation.mockResolvedValueOnce({ title: 'In English', summary: '' });
    const { result } = renderHook(() => useFeedItemTranslation('f1'), { wrapper: QueryProvider });
    await act(async () => result.current.toggle());
    expect(api.getFeedItemTranslation).toHaveBeenLastCalledWith('f1', 'en');
    expect(result.current.title('Title')).toBe('In English');

    const japanese = deferred<{ title: string; summary: string }>();
    api.getFeedItemTranslation.mockReturnValueOnce(japanese.promise);
    await act(() => setLanguage('ja'));
    expect(api.getFeedItemTranslation).toHaveBeenLastCalledWith('f1', 'ja');
    expect(result.current.labelKey).toBe('feed.translating');
    expect(result.current.title('Title')).toBe('Title');
    await act(async () => japanese.resolve({ title: '日本語で', summary: '' }));
    expect(result.current.title('Title')).toBe('日本語で');
  });
});

describe('EvidenceTab', () => {
  beforeEach(() => vi.useFakeTimers());

  function renderTab() {
    return render(
      <QueryProvider>
        <MemoryRouter>
          <EvidenceTab
            monitorId="m1"
            intelligenceReady
            notReadyText=""
            recentHours="2160"
            timeZone="UTC"
            renderPager={(pager) => (
              <nav>
                <button type="button" onClick={pager.onNext} disabled={pager.page >= pager.totalPages}>
                  next
                </button>
                <span>{`page ${pager.page}/${pager.totalPages}`}</span>
              </nav>
            )}
          />
        </MemoryRouter>
      </QueryProvider>,
    );
  }

  it('merges paging faster than the pause into one request for the last page', async () => {
    api.listMonitorFeedItems.mockResolvedValue({ items: [item('a')], total: 95 });
    renderTab();
    await act(async () => vi.advanceTimersByTime(150));
    expect(api.listMonitorFeedItems).toHaveBeenCalledTimes(1);
    expect(api.listMonitorFeedItems).toHaveBeenLastCalledWith('m1', 1, 30, '2160');

    fireEvent.click(screen.getByRole('button', { name: 'next' }));
    await act(async () => vi.advanceTimersByTime(100));
    fireEvent.click(screen.getByRole('button', { name: 'next' }));
    await act(async () => vi.advanceTimersByTime(149));
    expect(api.listMonitorFeedItems).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(1));
    expect(api.listMonitorFeedItems).toHaveBeenCalledTimes(2);
    expect(api.listMonitorFeedItems).toHaveBeenLastCalledWith('m1', 3, 30, '2160');
    expect(screen.getByText('page 3/4')).toBeTruthy();
  });

  it('clamps a long summary with a toggle, shows mark-up as text and opens feedback for "Not relevant"', async () => {
    api.listMonitorFeedItems.mockResolvedValue({
      items: [
        item('long', {
          summary: 'x'.repeat(281),
          relevanceScore: 0.456,
          clusterId: 'c1',
          clusterItemCount: 4,
          clusterSourceCount: 3,
        }),
        item('short', { title: '<img src=x onerror=alert(1)> مرحبا', summary: 'y'.repeat(280) }),
      ],
      total: 2,
    });
    renderTab();
    await act(async () => vi.advanceTimersByTime(150));
    expect(screen.getAllByRole('button', { name: 'Show more' })).toHaveLength(1);
    expect(screen.getByText('Relevance 46')).toBeTruthy();
    expect(screen.getByText('2 more sources reported the same event')).toBeTruthy();
    expect(screen.getByRole('button', { name: '<img src=x onerror=alert(1)> مرحبا' })).toBeTruthy();
    expect(document.querySelector('img[src="x"]')).toBeNull();

    fireEvent.click(screen.getAllByRole('button', { name: 'Not relevant' })[0]!);
    // The dialog's form loads on its first opening.
    await act(async () => {
      await import('@/feedback');
      await vi.dynamicImportSettled();
    });
    expect(screen.getByRole('dialog', { name: 'Report monitor issue' })).toBeTruthy();
    expect(screen.getByTestId('feedback-threshold-hint').textContent).toContain('46%');
  });

  it('shows the error above an empty list and no pager', async () => {
    const { ApiError } = await import('@/api');
    api.listMonitorFeedItems.mockRejectedValue(new ApiError('Monitor not found: m1', 404));
    renderTab();
    await act(async () => vi.advanceTimersByTime(150));
    expect(screen.getByRole('alert').textContent).toBe('Monitor not found: m1');
    expect(screen.queryByRole('button', { name: 'next' })).toBeNull();
  });
});

describe('EvidenceRow', () => {
  it.each([
    ['an empty title', () => Promise.resolve(item('gone', { title: '  ' }))],
    ['a failure', () => Promise.reject(new Error('404'))],
  ])('reads "Source unavailable" for %s and still opens the reader', async (_name, answer) => {
    api.getFeedItem.mockImplementation(answer);
    render(
      <QueryProvider>
        <EvidenceRow feedItemId="gone" monitorId="m1" />
      </QueryProvider>,
    );
    const link = await screen.findByRole('button', { name: 'Source unavailable' });
    fireEvent.click(link);
    expect(readerStore.getState()).toMatchObject({ open: true, feedItemId: 'gone', monitorId: 'm1' });
  });
});
