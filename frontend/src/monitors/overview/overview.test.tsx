import { act, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { workspaceLayoutStore } from '@/layout';
import { QueryProvider } from '@/query';
import type { MonitorIntelligence, MonitorRecord } from '@/monitorModel';
import { monitorRecord } from '@/test-fixtures';

const api = vi.hoisted(() => ({
  listMonitors: vi.fn(),
  getCreateStatus: vi.fn(),
  getMonitorIntelligence: vi.fn(),
  listDevelopments: vi.fn(),
  listGateDecisions: vi.fn(),
}));
vi.mock('@/monitorModel', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/monitorModel')>()),
  ...api,
}));

const { MonitorWorkspaceLayout } = await import('@/monitors/workspace');
const { BRIEF_REFRESH_SLOW_MS, MonitorOverview } = await import('./MonitorOverview');

function monitor(id: string, fields: Partial<MonitorRecord> = {}): MonitorRecord {
  return monitorRecord(id, { baselineStatus: 'complete', ...fields });
}

function intelligence(id: string, fields: Partial<MonitorIntelligence> = {}): MonitorIntelligence {
  return {
    monitorId: id,
    intelligenceReady: true,
    weeklyBrief: ['Rules **tightened** [[0123456789abcdef01234567]] on 2026-03-04T09:15:30+08:00 <b>raw</b>'],
    briefMeta: { runId: 'r1', completedAt: '2026-03-04T10:00:00Z', changeType: 'escalation', periodKey: 'weekly:168h' },
    ...fields,
  };
}

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname + location.search}</output>;
}

function renderOverview(path: string) {
  // The overview compares the router's path with the browser's, as a page in a browser has them.
  window.history.replaceState(null, '', path);
  return render(
    <QueryProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route element={<MonitorWorkspaceLayout />}>
            <Route path="/app/monitors" element={<MonitorOverview />} />
          </Route>
        </Routes>
        <Where />
      </MemoryRouter>
    </QueryProvider>,
  );
}

const where = () => screen.getByTestId('where').textContent;

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  workspaceLayoutStore.getState().rememberMonitorId(null);
  api.listMonitors.mockResolvedValue([
    monitor('old', { createdAt: '2026-01-01T00:00:00Z' }),
    monitor('new', { createdAt: '2026-02-01T00:00:00Z' }),
    monitor('broken', { createStatus: 'failed', createdAt: '2026-03-01T00:00:00Z' }),
  ]);
  api.getMonitorIntelligence.mockImplementation((id: string) => Promise.resolve(intelligence(id)));
  api.listDevelopments.mockResolvedValue({
    items: [{ id: 'd1', title: 'First story', createdAt: '2026-03-01T00:00:00Z' }],
    total: 1,
  });
  api.listGateDecisions.mockResolvedValue({ items: [], total: 0 });
});
afterEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
});

describe('choosing the monitor', () => {
  it('selects the remembered monitor and writes it into the query', async () => {
    workspaceLayoutStore.getState().rememberMonitorId('old');
    renderOverview('/app/monitors');
    expect(await screen.findByRole('heading', { name: 'Monitor old', level: 1 })).toBeInTheDocument();
    expect(where()).toBe('/app/monitors?monitor=old');
  });

  it('falls back to the newest visible monitor when the remembered one is gone', async () => {
    workspaceLayoutStore.getState().rememberMonitorId('deleted');
    renderOverview('/app/monitors');
    expect(await screen.findByRole('heading', { name: 'Monitor new', level: 1 })).toBeInTheDocument();
    expect(where()).toBe('/app/monitors?monitor=new');
    await waitFor(() => expect(workspaceLayoutStore.getState().lastMonitorId).toBe('new'));
  });

  it('treats an empty monitor field as absent', async () => {
    renderOverview('/app/monitors?monitor=');
    expect(await screen.findByRole('heading', { name: 'Monitor new', level: 1 })).toBeInTheDocument();
    expect(where()).toBe('/app/monitors?monitor=new');
  });

  it('says the id is invalid when the service does not know it', async () => {
    const { ApiError } = await import('@/api');
    api.getCreateStatus.mockRejectedValue(new ApiError('Monitor not found: zzz', 404));
    renderOverview('/app/monitors?monitor=zzz');
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid monitor ID');
    expect(screen.getByRole('link', { name: 'Open Watchdesk' })).toHaveAttribute('href', '/app/monitors/manage');
  });
});

describe('the overview of a ready monitor', () => {
  it('renders the brief safely with its window label, banner and markup', async () => {
    renderOverview('/app/monitors?monitor=new');
    const brief = await screen.findByTestId('weekly-brief');
    await within(brief).findByText('tightened');
    expect(within(brief).getByText('tightened').tagName).toBe('STRONG');
    expect(brief.textContent).toContain('on 2026-03-04 09:15 <b>raw</b>');
    expect(brief.textContent).not.toContain('[[');
    expect(brief.querySelector('b')).toBeNull();
    expect(within(brief).getByText('Escalation')).toBeInTheDocument();
    // The banner lists the page's key changes once the developments arrive.
    expect(await within(brief).findByText('First story')).toBeInTheDocument();
    expect(screen.getByText('Rolling 168h (~7d)')).toBeInTheDocument();
    expect(api.getMonitorIntelligence).toHaveBeenCalledWith('new', '?recentHours=168&briefProfile=weekly_rolling');
    expect(api.listDevelopments).toHaveBeenCalledWith('new', { recentHours: 2160, pageSize: 50, sort: 'updated' });
  });

  it('shows only the coverage panel when developments and a complete brief are both empty', async () => {
    api.getMonitorIntelligence.mockImplementation((id: string) =>
      Promise.resolve(intelligence(id, { weeklyBrief: [] })),
    );
    api.listDevelopments.mockResolvedValue({ items: [], total: 0 });
    renderOverview('/app/monitors?monitor=new');
    expect(await screen.findByText('No developments or brief yet')).toBeInTheDocument();
    expect(screen.queryByText('Weekly brief')).toBeNull();
  });

  it('ignores an intelligence answer for another monitor', async () => {
    api.getMonitorIntelligence.mockResolvedValue(intelligence('other'));
    renderOverview('/app/monitors?monitor=new');
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(screen.queryByTestId('weekly-brief')).toBeNull();
    expect(api.listDevelopments).not.toHaveBeenCalled();
  });
  it('draws a long list whole, in order, keeping the rows it drew first', async () => {
    const items = Array.from({ length: 50 }, (_, i) => ({
      id: `d${i}`,
      title: `Story ${i}`,
      createdAt: new Date(Date.UTC(2026, 2, 1, 23, 59 - i)).toISOString(),
    }));
    api.listDevelopments.mockResolvedValue({ items, total: 500 });
    renderOverview('/app/monitors?monitor=new');
    const region = await screen.findByRole('region', { name: 'Developments' });
    const rows = () => [...region.querySelectorAll('[data-development-id]')];
    await waitFor(() => expect(rows().length).toBeGreaterThan(0));
    const firstDrawn = rows()[0];
    await waitFor(() => expect(rows()).toHaveLength(50));
    expect(rows().map((row) => row.getAttribute('data-development-id'))).toEqual(items.map((item) => item.id));
    // The first rows are the same nodes: focus and scroll position stay where they were.
    expect(rows()[0]).toBe(firstDrawn);
    expect(within(region).getByText('Showing 50 of 500 developments')).toBeInTheDocument();
  });
});

describe('renewing the brief after the initial run', () => {
  it('asks again only once an interval has passed, and keeps the brief through a failed renewal', async () => {
    renderOverview('/app/monitors?monitor=new');
    expect(await screen.findByTestId('weekly-brief')).toHaveTextContent('tightened');
    const calls = api.getMonitorIntelligence.mock.calls.length;
    await act(() => vi.advanceTimersByTimeAsync(BRIEF_REFRESH_SLOW_MS - 1_000));
    expect(api.getMonitorIntelligence).toHaveBeenCalledTimes(calls);

    api.getMonitorIntelligence.mockRejectedValueOnce(new Error('service down'));
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(api.getMonitorIntelligence).toHaveBeenCalledTimes(calls + 1);
    expect(screen.getByTestId('weekly-brief')).toHaveTextContent('tightened');
    expect(screen.queryByRole('alert')).toBeNull();

    api.getMonitorIntelligence.mockImplementation((id: string) =>
      Promise.resolve(intelligence(id, { weeklyBrief: ['Rules eased'] })),
    );
    await act(() => vi.advanceTimersByTimeAsync(BRIEF_REFRESH_SLOW_MS));
    expect(api.getMonitorIntelligence).toHaveBeenCalledTimes(calls + 2);
    await waitFor(() => expect(screen.getByTestId('weekly-brief')).toHaveTextContent('Rules eased'));
  });
});

describe('following a monitor through creation', () => {
  it('updates the step label every 1.2 s and switches to the full overview once ready', async () => {
    let row = monitor('fresh', {
      createStatus: 'processing',
      createStep: 'understand',
      createdAt: '2026-04-01T00:00:00Z',
    });
    api.listMonitors.mockImplementation(() => Promise.resolve([row]));
    const steps = ['sources', 'backfill'];
    api.getCreateStatus.mockImplementation(() => {
      const step = steps.shift();
      if (step) return Promise.resolve({ createStatus: 'processing', createStep: step });
      row = { ...row, createStatus: 'ready', createStep: 'done' };
      return Promise.resolve({ createStatus: 'ready', createStep: 'done' });
    });
    renderOverview('/app/monitors?monitor=fresh');
    expect(await screen.findByText('Matching sources')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1_200));
    expect(await screen.findByText('Batch backfilling baseline evidence')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1_200));
    expect(await screen.findByTestId('weekly-brief')).toBeInTheDocument();
    expect(screen.queryByRole('status', { name: /Batch/ })).toBeNull();
  });

  it('shows the creation error for a topic that is not meaningful', async () => {
    api.listMonitors.mockResolvedValue([monitor('fresh', { createStatus: 'processing', createStep: 'understand' })]);
    api.getCreateStatus.mockResolvedValue({
      createStatus: 'failed',
      createStep: 'understand',
      createError: 'topic_not_meaningful',
    });
    renderOverview('/app/monitors?monitor=fresh');
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Please enter a meaningful monitor topic, such as an industry, company, policy, or event',
    );
  });

  it('stops polling when the page is left', async () => {
    api.listMonitors.mockResolvedValue([monitor('fresh', { createStatus: 'processing', createStep: 'understand' })]);
    api.getCreateStatus.mockResolvedValue({ createStatus: 'processing', createStep: 'sources' });
    const view = renderOverview('/app/monitors?monitor=fresh');
    await screen.findByText('Matching sources');
    view.unmount();
    const calls = api.getCreateStatus.mock.calls.length;
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(api.getCreateStatus.mock.calls.length).toBe(calls);
  });
});
