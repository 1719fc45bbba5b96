import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { runCommand } from '@/layout';
import { QueryProvider } from '@/query';
import type { DevelopmentRecord, MonitorRecord } from '@/monitorModel';
import { monitorRecord } from '@/test-fixtures';

const api = vi.hoisted(() => ({
  listMonitors: vi.fn(),
  getMonitor: vi.fn(),
  listDevelopments: vi.fn(),
  getDevelopmentByAlert: vi.fn(),
}));
vi.mock('@/monitorModel', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/monitorModel')>()),
  ...api,
}));

const { MonitorWorkspaceLayout } = await import('./MonitorWorkspaceLayout');
const { MonitorIntelLayout } = await import('./MonitorIntelLayout');
const { DevelopmentsTab } = await import('./DevelopmentsTab');
const { NarrativeList, developmentBadge } = await import('./NarrativeList');
const { DevelopmentDrawer } = await import('./DevelopmentDrawer');
const { TopicSpine } = await import('./TopicSpine');
const { stepMonitor } = await import('./selection');
const { placeSwitcher } = await import('./MonitorSwitcher');

function monitor(id: string, fields: Partial<MonitorRecord> = {}): MonitorRecord {
  return monitorRecord(id, { sourceIds: ['s1', 's2'], baselineStatus: 'complete', ...fields });
}

function development(id: string, fields: Partial<DevelopmentRecord> = {}): DevelopmentRecord {
  return { id, title: `Development ${id}`, createdAt: '2026-01-01T00:00:00Z', ...fields };
}

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname + location.search}</output>;
}

function renderWorkspace(path: string) {
  return render(
    <QueryProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route element={<MonitorWorkspaceLayout />}>
            <Route path="/app/monitors" element={<p>overview</p>} />
            <Route path="/app/monitors/:id" element={<MonitorIntelLayout />}>
              <Route path="developments" element={<DevelopmentsTab />} />
              <Route path="decisions" element={<p>gate</p>} />
            </Route>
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
  api.listMonitors.mockResolvedValue([monitor('abc'), monitor('def'), monitor('bad', { createStatus: 'failed' })]);
  api.getMonitor.mockImplementation((id: string) => Promise.resolve(monitor(id)));
  api.listDevelopments.mockResolvedValue({ items: [], total: 0 });
  api.getDevelopmentByAlert.mockRejectedValue(new Error('none'));
});
afterEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
});

describe('MonitorWorkspaceLayout', () => {
  it('from a tab page opens the overview of the chosen monitor in a new entry', async () => {
    renderWorkspace('/app/monitors/abc/decisions');
    const list = await screen.findByRole('complementary', { name: 'Topics' });
    expect(within(list).queryByText('Monitor bad')).toBeNull();
    expect(within(list).getByRole('button', { name: /Monitor abc/ })).toHaveAttribute('aria-current', 'true');
    fireEvent.click(within(list).getByRole('button', { name: /Monitor def/ }));
    expect(where()).toBe('/app/monitors?monitor=def');
  });

  it('on the overview replaces the monitor query field and keeps the others', async () => {
    renderWorkspace('/app/monitors?monitor=abc&x=1');
    const list = await screen.findByRole('complementary', { name: 'Topics' });
    fireEvent.click(within(list).getByRole('button', { name: /Monitor def/ }));
    expect(where()).toBe('/app/monitors?monitor=def&x=1');
  });

  it('steps through monitors with the registered commands, wrapping around', async () => {
    renderWorkspace('/app/monitors?monitor=def');
    await screen.findByRole('button', { name: /Monitor abc/ });
    act(() => void runCommand('monitor.next'));
    expect(where()).toBe('/app/monitors?monitor=abc');
    act(() => void runCommand('monitor.prev'));
    expect(where()).toBe('/app/monitors?monitor=def');
    // Two steps before the first selection renders move two places: def → abc → def.
    act(() => {
      void runCommand('monitor.next');
      void runCommand('monitor.next');
    });
    expect(where()).toBe('/app/monitors?monitor=def');
  });

  it('shows the first load error and refreshes silently every minute, dropping answers after unmount', async () => {
    api.listMonitors.mockRejectedValueOnce(new Error('down'));
    const view = renderWorkspace('/app/monitors');
    expect(await screen.findByText('No monitors yet')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(await screen.findByRole('button', { name: /Monitor abc/ })).toBeInTheDocument();
    view.unmount();
    const calls = api.listMonitors.mock.calls.length;
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect(api.listMonitors.mock.calls.length).toBe(calls);
  });
});

describe('stepping and spines', () => {
  it('counts from the first position when the current monitor is unknown', () => {
    const three = [monitor('a'), monitor('b'), monitor('c')];
    expect(stepMonitor(three, 'zzz', 1)?.id).toBe('b');
    expect(stepMonitor(three, 'zzz', -1)?.id).toBe('c');
    expect(stepMonitor(three, 'c', 1)?.id).toBe('a');
    expect(stepMonitor([], 'a', 1)).toBeUndefined();
  });

  it.each([
    ['   ', '线'],
    ['', '线'],
    ['  新能源', '新'],
    [' AI chips', 'A'],
  ])('title %j bears %s', (title, glyph) => {
    const { container } = render(<TopicSpine title={title} intensity="idle" />);
    expect(container.textContent).toBe(glyph);
  });
});

describe('switcher placement', () => {
  const viewport = { width: 600, height: 800 };
  it.each([
    [
      'below a trigger near the top, as wide as it within 280..360',
      { left: 20, top: 40, bottom: 80, width: 500 },
      { left: 20, width: 360, side: 'below', offset: 86, maxHeight: 320 },
    ],
    [
      'moved left to keep 12 px from the right edge',
      { left: 400, top: 40, bottom: 80, width: 100 },
      { left: 308, width: 280, side: 'below' },
    ],
    ['never closer than 12 px to the left edge', { left: 2, top: 40, bottom: 80, width: 100 }, { left: 12 }],
    [
      'above when under 180 px remain below and more is above',
      { left: 20, top: 650, bottom: 690, width: 300 },
      { side: 'above', offset: 156, maxHeight: 320 },
    ],
    [
      'below, limited to the space there, when above is no larger',
      { left: 20, top: 100, bottom: 700, width: 300 },
      { side: 'below', maxHeight: 94 },
    ],
  ] as const)('%s', (_name, rect, expected) => {
    expect(placeSwitcher(rect, viewport)).toMatchObject(expected);
  });
});

describe('MonitorIntelLayout and the Developments tab', () => {
  it('shows the baseline text in the meta line and the tab while the monitor is processing', async () => {
    api.getMonitor.mockResolvedValue(monitor('abc', { createStatus: 'processing' }));
    renderWorkspace('/app/monitors/abc/developments');
    const panel = await screen.findByRole('heading', { name: 'Monitor abc' });
    expect(panel).toBeInTheDocument();
    expect(await screen.findAllByText('Backfilling historical baseline…')).toHaveLength(2);
    expect(api.listDevelopments).not.toHaveBeenCalled();
  });

  it('names an unknown monitor, titles the panel "—" and shows no tab waiting under the error', async () => {
    const { ApiError } = await import('@/api');
    api.getMonitor.mockRejectedValue(new ApiError('Monitor not found: zzz', 404));
    renderWorkspace('/app/monitors/zzz/developments');
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid monitor ID');
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('—');
    expect(screen.queryByText('Loading…')).toBeNull();
    expect(screen.queryByTestId('developments-scroll')).toBeNull();
    // The workspace list stays usable.
    fireEvent.click(await screen.findByRole('button', { name: /Monitor def/ }));
    expect(where()).toBe('/app/monitors?monitor=def');
  });

  it('puts the alert development first and highlighted and grows the total', async () => {
    api.listDevelopments.mockResolvedValue({
      items: Array.from({ length: 30 }, (_, i) => development(`d${i}`)),
      total: 30,
    });
    api.getDevelopmentByAlert.mockResolvedValue(development('alerted', { title: 'The alerted one' }));
    renderWorkspace('/app/monitors/abc/developments?alertId=%20a1%20');
    const row = await screen.findByRole('button', { name: /The alerted one/ });
    expect(api.getDevelopmentByAlert).toHaveBeenCalledWith('abc', 'a1');
    expect(api.listDevelopments).toHaveBeenCalledWith('abc', {
      page: 1,
      pageSize: 30,
      recentHours: 2160,
      sort: 'updated',
    });
    const rows = screen.getAllByRole('listitem').filter((li) => li.hasAttribute('data-development-id'));
    expect(rows[0]).toHaveAttribute('data-development-id', 'alerted');
    expect(row.className).toMatch(/amber/);
    // 31 rows now, so the pager counts two pages.
    expect(screen.getByText('Page 1 / 2')).toBeInTheDocument();
  });

  it('pages with the pager and sends no sort field in chronicle mode', async () => {
    api.listDevelopments.mockResolvedValue({ items: [development('d1')], total: 61 });
    renderWorkspace('/app/monitors/abc/developments');
    await screen.findByText('Page 1 / 3');
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await screen.findByText('Page 2 / 3');
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(api.listDevelopments).toHaveBeenLastCalledWith('abc', {
      page: 2,
      pageSize: 30,
      recentHours: 2160,
      sort: 'updated',
    });
    fireEvent.click(screen.getByRole('button', { name: 'Chronicle' }));
    await screen.findByText('Page 1 / 3');
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(api.listDevelopments).toHaveBeenLastCalledWith('abc', { page: 1, pageSize: 30, recentHours: 2160 });
  });

  it('shows the failed list load above an empty list, without a pager', async () => {
    const { ApiError } = await import('@/api');
    api.listDevelopments.mockRejectedValue(new ApiError('Developments are resting', 500));
    renderWorkspace('/app/monitors/abc/developments');
    expect(await screen.findByRole('alert')).toHaveTextContent('Developments are resting');
    expect(screen.queryByText(/Page 1/)).toBeNull();
  });
});

describe('NarrativeList and DevelopmentDrawer', () => {
  const zone = 'Asia/Shanghai';
  const now = Date.parse('2026-03-10T04:00:00Z');
  const story = development('s', {
    timelineAt: '2026-03-09T04:00:00Z',
    lastMeaningfulAt: '2026-03-10T03:00:00Z',
  });

  it.each([
    ['timeline', false, { key: 'monitors.developmentUpdatedOn', text: 'Today' }],
    ['timeline', true, null],
    ['updated', false, { key: 'monitors.developmentStartedOn', text: 'Yesterday' }],
  ] as const)('badge in mode %s, highlighted %s', (mode, highlighted, expected) => {
    expect(developmentBadge(story, mode, highlighted, zone, now)).toEqual(expected);
  });

  it('draws three avatars and +4 for seven previews, and the stage', () => {
    const previews = Array.from({ length: 7 }, (_, i) => ({
      sourceId: `s${i}`,
      displayName: `Source ${i}`,
      avatarUrl: null,
    }));
    render(
      <MemoryRouter>
        <NarrativeList
          developments={[development('x', { sourcePreviews: previews })]}
          monitorId="m"
          monitorTitle="M"
          viewerTz={zone}
        />
      </MemoryRouter>,
    );
    const row = screen.getByRole('button', { name: /Development x/ });
    expect(within(row).getAllByRole('img')).toHaveLength(3);
    expect(within(row).getByText('+4')).toBeInTheDocument();
    expect(within(row).getByText('Source 0')).toBeInTheDocument();
    expect(within(row).getByText('· New clue')).toBeInTheDocument();
  });

  it('opens its own drawer: no updates section without updates, "No evidence yet" without evidence', () => {
    render(
      <MemoryRouter>
        <NarrativeList
          developments={[development('x', { summary: 'Plain summary' })]}
          monitorId="m"
          monitorTitle="M"
          viewerTz={zone}
        />
      </MemoryRouter>,
    );
    expect(screen.getByText('Source unavailable')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: /Development x/ }));
    const drawer = screen.getByRole('dialog', { name: 'Development x' });
    expect(within(drawer).queryByText('Material updates')).toBeNull();
    expect(within(drawer).getByText('No evidence yet')).toBeInTheDocument();
  });

  it('lists updates oldest first, unreadable times first, and numbers the evidence', () => {
    render(
      <QueryProvider>
        <DevelopmentDrawer
          open
          onClose={() => {}}
          monitorId="m"
          monitorTitle="M"
          viewerTz={zone}
          development={development('x', {
            primarySourceDisplayName: ' Wire ',
            evidenceItemIds: ['f1', 'f2'],
            updates: [
              { at: '2026-03-02T01:00:00Z', title: 'second', feedItemId: 'f2' },
              { at: 'garbage', title: '  ' },
              { at: '2026-03-01T01:00:00Z', title: 'first' },
            ],
          })}
        />
      </QueryProvider>,
    );
    const drawer = screen.getByRole('dialog');
    expect(within(drawer).getByText('2 items · Wire')).toBeInTheDocument();
    const updates = within(drawer)
      .getAllByRole('listitem')
      .slice(0, 3)
      .map((li) => li.textContent);
    expect(updates).toEqual(['——', '3/1 09:00first', '3/2 09:00second']);
    expect(document.getElementById('development-evidence-f2')).toHaveTextContent('#2');
  });
});
