import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { ApiError } from '@/api';
import { ONBOARDING_SKIP_PREFIX } from '@/onboarding';
import { noticeStore } from '@/kit';
import { QueryProvider } from '@/query';
import type { OfficialMonitorEntry } from '@/monitorModel';
import { sessionStore } from '@/session';

const api = vi.hoisted(() => ({
  listOfficialMonitors: vi.fn(),
  subscribeOfficialMonitor: vi.fn(),
  skipOfficialOnboarding: vi.fn(),
}));
const get = vi.hoisted(() => vi.fn());
vi.mock('@/api', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/api')>();
  return { ...actual, serviceClient: { ...actual.serviceClient, get } };
});
vi.mock('@/monitorModel', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/monitorModel')>()),
  ...api,
}));

const { officialWindow, canShuffle, initialSelection, toggleSelection } = await import('./selection');
const { skipOnboarding, subscribeEach } = await import('./actions');
const { OfficialOnboardingPage } = await import('./OfficialOnboardingPage');
const { OfficialCatalog } = await import('./OfficialCatalog');
const { useOfficialCatalog } = await import('./useOfficialCatalog');

function entry(n: number): OfficialMonitorEntry {
  return {
    id: `m${n}`,
    title: `Topic ${n}`,
    heatIndex: null,
    newLast24h: 0,
    sourceCount: 3,
    subscribed: false,
    subscribedAt: null,
    subscriptionMuted: null,
  };
}

const entries = (count: number) => Array.from({ length: count }, (_, i) => entry(i + 1));

describe('official window and selection', () => {
  it('moves a window of 8 over 20 entries and wraps around the end', () => {
    const list = Array.from({ length: 20 }, (_, i) => i + 1);
    const windows = [0, 8, 16, 24].map((offset) => officialWindow(list, offset));
    expect(windows).toEqual([
      [1, 2, 3, 4, 5, 6, 7, 8],
      [9, 10, 11, 12, 13, 14, 15, 16],
      [17, 18, 19, 20, 1, 2, 3, 4],
      [5, 6, 7, 8, 9, 10, 11, 12],
    ]);
    expect(canShuffle(20)).toBe(true);
  });

  it.each([
    [0, false],
    [3, false],
    [8, false],
    [9, true],
  ])('shows every one of %i entries at once unless they exceed the window (shuffle: %s)', (count, shuffle) => {
    const list = entries(count);
    if (!shuffle) expect(officialWindow(list, 8)).toEqual(list);
    else expect(officialWindow(list, 8).map((e) => e.id)).toEqual(['m9', 'm1', 'm2', 'm3', 'm4', 'm5', 'm6', 'm7']);
    expect(canShuffle(count)).toBe(shuffle);
  });

  it('starts with the first two chosen, fewer when the list is shorter, and toggles without a limit', () => {
    expect([...initialSelection(entries(5))]).toEqual(['m1', 'm2']);
    expect([...initialSelection(entries(1))]).toEqual(['m1']);
    expect([...initialSelection([])]).toEqual([]);
    const start = initialSelection(entries(5));
    const grown = ['m3', 'm4', 'm5'].reduce(toggleSelection, start);
    expect(grown.size).toBe(5);
    expect(start.size).toBe(2);
    expect([...toggleSelection(grown, 'm1')]).toEqual(['m2', 'm3', 'm4', 'm5']);
  });
});

describe('skipOnboarding', () => {
  beforeEach(() => {
    localStorage.clear();
    api.skipOfficialOnboarding.mockReset();
    get.mockReset();
  });

  it('records the skip on the service and sets the local marker for the id it answers', async () => {
    api.skipOfficialOnboarding.mockResolvedValue({ _id: 'u-7', officialOnboardingSkipped: true });
    await skipOnboarding();
    expect(api.skipOfficialOnboarding).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(`${ONBOARDING_SKIP_PREFIX}u-7`)).toBe('1');
    expect(get).not.toHaveBeenCalled();
  });

  it('falls back to the user record for the marker when the service refuses the skip', async () => {
    api.skipOfficialOnboarding.mockRejectedValue(new ApiError('Service unavailable', 503));
    get.mockResolvedValue({ _id: 'u-8' });
    await skipOnboarding();
    expect(get).toHaveBeenCalledWith('/users/me');
    expect(localStorage.getItem(`${ONBOARDING_SKIP_PREFIX}u-8`)).toBe('1');
  });

  it('moves on without a marker and without failing when neither call answers an id', async () => {
    api.skipOfficialOnboarding.mockResolvedValue({});
    await skipOnboarding();
    api.skipOfficialOnboarding.mockRejectedValue(new ApiError('down', 503));
    get.mockRejectedValue(new ApiError('down', 503));
    await expect(skipOnboarding()).resolves.toBeUndefined();
    expect(localStorage.length).toBe(0);
  });
});

describe('subscribeEach', () => {
  it('subscribes to every id in turn and keeps the last failure message', async () => {
    api.subscribeOfficialMonitor.mockReset();
    api.subscribeOfficialMonitor.mockImplementation((id: string) =>
      id === 'm2' || id === 'm4'
        ? Promise.reject(new ApiError(`Official monitor not found: ${id}`, 404))
        : Promise.resolve({ subscribedAt: '2026-12-16T08:00:00Z', muted: false }),
    );
    const outcome = await subscribeEach(['m1', 'm2', 'm3', 'm4', 'm5']);
    expect(api.subscribeOfficialMonitor.mock.calls.map(([id]) => id)).toEqual(['m1', 'm2', 'm3', 'm4', 'm5']);
    expect(outcome).toEqual({ succeeded: ['m1', 'm3', 'm5'], lastError: 'Official monitor not found: m4' });
  });
});

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname}</output>;
}

function renderPicker() {
  return render(
    <MemoryRouter initialEntries={['/app/official-onboarding']}>
      <Routes>
        <Route path="/app/official-onboarding" element={<OfficialOnboardingPage />} />
        <Route path="*" element={null} />
      </Routes>
      <Where />
    </MemoryRouter>,
  );
}

describe('OfficialOnboardingPage', () => {
  beforeEach(() => {
    localStorage.clear();
    sessionStore.getState().setSession('tok', { id: 'u1', email: 'a@example.org' });
    for (const fn of Object.values(api)) fn.mockReset();
  });

  afterEach(() => {
    cleanup();
    noticeStore.getState().hide();
    sessionStore.getState().clear();
  });

  const continueButton = () => screen.getByRole('button', { name: 'Continue to Home' });
  const row = (title: string) => screen.getByRole('button', { name: title });

  it('opens with the first two chosen; deselecting both disables Continue', async () => {
    api.listOfficialMonitors.mockResolvedValue(entries(3));
    renderPicker();
    expect(await screen.findByText('Selected 2')).toBeInTheDocument();
    expect(row('Topic 1')).toHaveAttribute('aria-pressed', 'true');
    expect(row('Topic 3')).toHaveAttribute('aria-pressed', 'false');
    expect(screen.queryByRole('button', { name: 'Show another set' })).toBeNull();
    fireEvent.click(row('Topic 1'));
    fireEvent.click(row('Topic 2'));
    expect(screen.getByText('Selected 0')).toBeInTheDocument();
    expect(continueButton()).toBeDisabled();
  });

  it('keeps choices made in another set and subscribes to all of them, going home after a partial failure', async () => {
    api.listOfficialMonitors.mockResolvedValue(entries(10));
    api.subscribeOfficialMonitor.mockImplementation((id: string) =>
      id === 'm9' ? Promise.reject(new ApiError('nope', 500)) : Promise.resolve({ subscribedAt: 'x', muted: false }),
    );
    renderPicker();
    await screen.findByText('Selected 2');
    expect(screen.queryByRole('button', { name: 'Topic 9' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Show another set' }));
    fireEvent.click(row('Topic 9'));
    fireEvent.click(row('Topic 10'));
    expect(screen.getByText('Selected 4')).toBeInTheDocument();
    fireEvent.click(continueButton());
    fireEvent.click(continueButton());
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent('/app/home'));
    expect(api.subscribeOfficialMonitor.mock.calls.map(([id]) => id)).toEqual(['m1', 'm2', 'm9', 'm10']);
  });

  it('stays with an error notice when every subscription fails', async () => {
    api.listOfficialMonitors.mockResolvedValue(entries(2));
    api.subscribeOfficialMonitor.mockRejectedValueOnce(new ApiError('first', 500));
    api.subscribeOfficialMonitor.mockRejectedValueOnce(new ApiError('Subscriptions are closed', 503));
    renderPicker();
    await screen.findByText('Selected 2');
    fireEvent.click(continueButton());
    expect(await screen.findByRole('alert')).toHaveTextContent('Subscriptions are closed');
    expect(screen.getByTestId('where')).toHaveTextContent('/app/official-onboarding');
    expect(continueButton()).toBeEnabled();
  });

  it('skips to the monitors with the skip recorded', async () => {
    api.listOfficialMonitors.mockResolvedValue(entries(2));
    api.skipOfficialOnboarding.mockResolvedValue({ _id: 'u1' });
    renderPicker();
    await screen.findByText('Selected 2');
    fireEvent.click(screen.getByRole('button', { name: 'Skip' }));
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent('/app/monitors'));
    expect(localStorage.getItem(`${ONBOARDING_SKIP_PREFIX}u1`)).toBe('1');
    expect(api.subscribeOfficialMonitor).not.toHaveBeenCalled();
  });

  it("starts afresh for another account, and the first account's late answer neither shows nor leaves", async () => {
    let first!: (list: OfficialMonitorEntry[]) => void;
    api.listOfficialMonitors.mockReturnValueOnce(new Promise((resolve) => (first = resolve)));
    api.listOfficialMonitors.mockResolvedValueOnce(entries(3));
    renderPicker();
    expect(screen.getByRole('status', { busy: true })).toBeInTheDocument();
    act(() => sessionStore.getState().setSession('tok-2', { id: 'u2', email: 'b@example.org' }));
    expect(await screen.findByText('Selected 2')).toBeInTheDocument();
    expect(api.listOfficialMonitors).toHaveBeenCalledTimes(2);
    await act(async () => first([]));
    expect(screen.getByTestId('where')).toHaveTextContent('/app/official-onboarding');
    expect(row('Topic 3')).toHaveAttribute('aria-pressed', 'false');
  });

  it.each([
    ['an empty catalogue', () => api.listOfficialMonitors.mockResolvedValue([])],
    ['a failed load', () => api.listOfficialMonitors.mockRejectedValue(new ApiError('down', 503))],
  ])('leaves for the monitors at once after %s', async (_, arrange) => {
    arrange();
    renderPicker();
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent('/app/monitors'));
  });
});

interface Settle {
  resolve: (value: { subscribedAt: string; muted: boolean }) => void;
  reject: (error: Error) => void;
}

function CatalogHarness({
  setError,
  reloadMonitors,
  reloadable = false,
}: {
  setError: (m: string | null) => void;
  reloadMonitors: () => void;
  reloadable?: boolean;
}) {
  const catalog = useOfficialCatalog({ setError, reloadMonitors });
  return (
    <MemoryRouter>
      <OfficialCatalog
        entries={catalog.shown}
        loading={catalog.loading}
        inFlightId={catalog.inFlightId}
        onSubscribe={(id) => void catalog.subscribeToOfficial(id)}
        canShuffle={catalog.canShuffle}
        onShuffle={catalog.shuffle}
        total={catalog.entries.length}
      />
      {reloadable ? (
        <button type="button" onClick={catalog.reload}>
          Reload catalogue
        </button>
      ) : null}
    </MemoryRouter>
  );
}

describe('OfficialCatalog with its subscribe handler', () => {
  beforeEach(() => {
    for (const fn of Object.values(api)) fn.mockReset();
  });

  const rowOf = (title: string) => screen.getByText(title).closest('li')!;

  it('blocks every Subscribe while one is in flight, then shows Open and reloads the monitor list', async () => {
    api.listOfficialMonitors.mockResolvedValue(entries(3));
    let answer!: (value: { subscribedAt: string; muted: boolean }) => void;
    api.subscribeOfficialMonitor.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const setError = vi.fn();
    const reloadMonitors = vi.fn();
    render(<CatalogHarness setError={setError} reloadMonitors={reloadMonitors} />, { wrapper: QueryProvider });
    await screen.findByText('Topic 1');
    expect(screen.queryByRole('button', { name: 'Show another set' })).toBeNull();

    fireEvent.click(within(rowOf('Topic 1')).getByRole('button', { name: 'Subscribe' }));
    // Clicks before the next render already find the first subscription under way.
    fireEvent.click(within(rowOf('Topic 2')).getByRole('button', { name: 'Subscribe' }));
    fireEvent.click(within(rowOf('Topic 1')).getByRole('button', { name: 'Subscribe' }));
    expect(await within(rowOf('Topic 1')).findByRole('button', { name: 'Loading…' })).toBeInTheDocument();
    fireEvent.click(within(rowOf('Topic 2')).getByRole('button', { name: 'Subscribe' }));
    fireEvent.click(within(rowOf('Topic 1')).getByRole('button', { name: 'Loading…' }));
    expect(api.subscribeOfficialMonitor.mock.calls).toEqual([['m1']]);
    expect(setError).toHaveBeenCalledWith(null);

    await act(async () => answer({ subscribedAt: '2026-12-16T08:00:00Z', muted: true }));
    expect(within(rowOf('Topic 1')).getByRole('link', { name: 'Open' })).toHaveAttribute(
      'href',
      '/app/monitors?monitor=m1',
    );
    expect(rowOf('Topic 1')).toHaveTextContent('Subscribed · 24h 0 · 3 Sources');
    expect(reloadMonitors).toHaveBeenCalledTimes(1);
    expect(within(rowOf('Topic 2')).getByRole('button', { name: 'Subscribe' })).toBeEnabled();
  });

  it.each([
    ['its message', new ApiError('Official monitor not found: m2', 404), 'Official monitor not found: m2'],
    ['the fixed text without one', new Error(''), 'Failed to subscribe'],
  ])('shows a failed subscription on the error line with %s; the entry stays offered', async (_, failure, text) => {
    api.listOfficialMonitors.mockResolvedValue(entries(2));
    api.subscribeOfficialMonitor.mockRejectedValue(failure);
    const setError = vi.fn();
    const reloadMonitors = vi.fn();
    render(<CatalogHarness setError={setError} reloadMonitors={reloadMonitors} />, { wrapper: QueryProvider });
    await screen.findByText('Topic 2');
    fireEvent.click(within(rowOf('Topic 2')).getByRole('button', { name: 'Subscribe' }));
    await waitFor(() => expect(setError).toHaveBeenLastCalledWith(text));
    expect(within(rowOf('Topic 2')).getByRole('button', { name: 'Subscribe' })).toBeEnabled();
    expect(reloadMonitors).not.toHaveBeenCalled();
  });

  it.each([
    ['an answer', (settle: Settle) => settle.resolve({ subscribedAt: '2026-12-16T08:00:00Z', muted: false })],
    ['a failure', (settle: Settle) => settle.reject(new ApiError('down', 503))],
  ])('tells a page that is gone nothing of %s that comes late', async (_, arrive) => {
    api.listOfficialMonitors.mockResolvedValue(entries(2));
    const settle = {} as Settle;
    api.subscribeOfficialMonitor.mockReturnValue(
      new Promise((resolve, reject) => Object.assign(settle, { resolve, reject })),
    );
    const setError = vi.fn();
    const reloadMonitors = vi.fn();
    const { unmount } = render(<CatalogHarness setError={setError} reloadMonitors={reloadMonitors} />, {
      wrapper: QueryProvider,
    });
    await screen.findByText('Topic 1');
    fireEvent.click(within(rowOf('Topic 1')).getByRole('button', { name: 'Subscribe' }));
    await waitFor(() => expect(api.subscribeOfficialMonitor).toHaveBeenCalledTimes(1));
    unmount();
    await act(async () => arrive(settle));
    expect(setError.mock.calls).toEqual([[null]]);
    expect(reloadMonitors).not.toHaveBeenCalled();
  });

  it('keeps the shown set through a subscription and starts over with a reload', async () => {
    api.listOfficialMonitors.mockResolvedValue(entries(16));
    api.subscribeOfficialMonitor.mockResolvedValue({ subscribedAt: '2026-12-16T08:00:00Z', muted: false });
    render(<CatalogHarness setError={vi.fn()} reloadMonitors={vi.fn()} reloadable />, { wrapper: QueryProvider });
    await screen.findByText('Topic 1');
    fireEvent.click(screen.getByRole('button', { name: 'Show another set' }));
    expect(screen.queryByText('Topic 1')).toBeNull();

    fireEvent.click(within(rowOf('Topic 9')).getByRole('button', { name: 'Subscribe' }));
    expect(await within(rowOf('Topic 9')).findByRole('link', { name: 'Open' })).toBeInTheDocument();
    expect(screen.queryByText('Topic 1')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Reload catalogue' }));
    expect(await screen.findByText('Topic 1')).toBeInTheDocument();
    expect(api.listOfficialMonitors).toHaveBeenCalledTimes(2);
  });

  it('shows placeholders while loading and nothing once the catalogue is empty or failed', async () => {
    let fail!: (error: Error) => void;
    api.listOfficialMonitors.mockReturnValue(new Promise((_, reject) => (fail = reject)));
    const { container } = render(<CatalogHarness setError={vi.fn()} reloadMonitors={vi.fn()} />, {
      wrapper: QueryProvider,
    });
    expect(screen.getByRole('heading', { name: 'Hot topics' })).toBeInTheDocument();
    expect(container.querySelectorAll('li')).toHaveLength(8);
    await act(async () => fail(new ApiError('down', 503)));
    expect(container).toBeEmptyDOMElement();
  });
});
