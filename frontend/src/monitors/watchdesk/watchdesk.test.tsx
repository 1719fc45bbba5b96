import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { ApiError } from '@/api';
import { ConfirmProvider } from '@/kit';
import { QueryProvider } from '@/query';
import type { MonitorRecord, OfficialMonitorEntry } from '@/monitorModel';
import { deferred, monitorRecord } from '@/test-fixtures';

const api = vi.hoisted(() => ({
  listMonitors: vi.fn(),
  deleteMonitor: vi.fn(),
  unsubscribeOfficialMonitor: vi.fn(),
  listOfficialMonitors: vi.fn(),
  subscribeOfficialMonitor: vi.fn(),
  createMonitor: vi.fn(),
  getCreateStatus: vi.fn(),
}));
vi.mock('@/monitorModel', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/monitorModel')>()),
  ...api,
}));

const { watchdeskRows, rowChip } = await import('./rows');
const { WatchdeskPage } = await import('./WatchdeskPage');

const DAY = 86_400_000;
const ago = (days: number) => new Date(Date.now() - days * DAY).toISOString();

function monitor(id: string, fields: Partial<MonitorRecord> = {}): MonitorRecord {
  return monitorRecord(id, {
    title: `Topic ${id}`,
    createdAt: ago(30),
    updatedAt: ago(1),
    sourceIds: ['s1', 's2', 's3'],
    ...fields,
  });
}

function official(id: string, subscribed: boolean): OfficialMonitorEntry {
  return {
    id,
    title: `Official ${id}`,
    heatIndex: 1,
    newLast24h: 0,
    sourceCount: 4,
    subscribed,
    subscribedAt: subscribed ? ago(1) : null,
    subscriptionMuted: subscribed ? false : null,
  };
}

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname + location.search}</p>;
}

describe('watchdesk rows', () => {
  it('puts a subscription of yesterday above an own monitor created last week, whatever the creation dates', () => {
    const own = monitor('own', { createdAt: ago(7) });
    const sub = monitor('sub', { isOfficial: true, createdAt: ago(300), subscribedAt: ago(1) });
    const failed = monitor('failed', { createStatus: 'failed', createdAt: ago(3) });
    const oldest = monitor('oldest', { createdAt: ago(40) });
    const undated = monitor('undated', { createdAt: 'not a time' });
    expect(watchdeskRows([oldest, own, undated, failed, sub]).map((m) => m.id)).toEqual([
      'sub',
      'failed',
      'own',
      'oldest',
      'undated',
    ]);
  });

  it.each([
    ['an official monitor', { isOfficial: true, metrics: { newLast24h: 5 } }, { kind: 'official' }],
    ['new items of the day', { metrics: { newLast24h: 5 } }, { kind: 'fresh', count: 5 }],
    ['no new items', { metrics: { newLast24h: 0 } }, { kind: 'sources', count: 3 }],
    ['no metrics and no sources', { sourceIds: undefined as unknown as string[] }, { kind: 'sources', count: 0 }],
  ])('chips %s', (_, fields, chip) => {
    expect(rowChip(monitor('m', fields as Partial<MonitorRecord>))).toEqual(chip);
  });
});

describe('WatchdeskPage', () => {
  beforeEach(() => {
    for (const fn of Object.values(api)) fn.mockReset();
    api.listOfficialMonitors.mockResolvedValue([]);
  });
  afterEach(cleanup);

  const renderPage = () =>
    render(
      <QueryProvider>
        <MemoryRouter>
          <ConfirmProvider>
            <WatchdeskPage />
            <Where />
          </ConfirmProvider>
        </MemoryRouter>
      </QueryProvider>,
    );

  const row = (id: string) => document.querySelector<HTMLElement>(`[data-monitor-id="${id}"]`)!;
  const dialog = () => screen.getByRole('alertdialog');

  it('lists failed monitors too, with the sources and the chip, and asks the service for 2160 hours', async () => {
    api.listMonitors.mockResolvedValue([
      monitor('a', { metrics: { newLast24h: 2 } }),
      monitor('b', { createStatus: 'failed', createdAt: ago(2) }),
      monitor('c', { createStatus: 'processing', createdAt: ago(0.1) }),
    ]);
    renderPage();
    expect(screen.getByText('Loading…')).toBeInTheDocument();
    await waitFor(() => expect(row('a')).toBeTruthy());
    expect(api.listMonitors).toHaveBeenCalledWith(2160);
    expect(within(row('a')).getByText('+2')).toBeInTheDocument();
    expect(within(row('a')).getByRole('link', { name: 'Topic a' })).toHaveAttribute('href', '/app/monitors?monitor=a');
    expect(within(row('b')).getByRole('button', { name: 'Delete' })).toBeEnabled();
    expect(within(row('c')).getByText('Backfilling historical baseline…')).toBeInTheDocument();
    // Without a last activity the last change is shown.
    expect(within(row('a')).getByText('3 Sources · 1 d ago')).toBeInTheDocument();
  });

  it('shows the load failure and the empty text under it, with no catalogue when it has no entries', async () => {
    api.listMonitors.mockRejectedValue(new ApiError('Service unavailable', 503));
    renderPage();
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Service unavailable'));
    expect(screen.getByText('No monitors yet. Name a topic above to start watching.')).toBeInTheDocument();
    expect(screen.queryByRole('region', { name: /Hot topics/ })).toBeNull();
  });

  describe('a reload asked while the first load is under way', () => {
    async function subscribeDuringFirstLoad(reload: () => Promise<MonitorRecord[]>) {
      const first = deferred<MonitorRecord[]>();
      // The reload's answer is made only when asked, so a refusal is never left unhandled.
      api.listMonitors.mockReturnValueOnce(first.promise).mockImplementationOnce(reload);
      api.listOfficialMonitors.mockResolvedValue([official('o2', false)]);
      api.subscribeOfficialMonitor.mockResolvedValue({ subscribedAt: ago(0), muted: false });
      renderPage();
      expect(screen.getByText('Loading…')).toBeInTheDocument();
      await waitFor(() => expect(document.querySelector('[data-official-id="o2"]')).toBeTruthy());
      const entry = document.querySelector<HTMLElement>('[data-official-id="o2"]')!;
      fireEvent.click(within(entry).getByRole('button', { name: 'Subscribe' }));
      await waitFor(() => expect(api.listMonitors).toHaveBeenCalledTimes(2));
      return first;
    }

    it('asks again, and the first answer, arriving late without the new subscription, is dropped', async () => {
      const first = await subscribeDuringFirstLoad(async () => [
        monitor('a'),
        monitor('o2', { isOfficial: true, subscribedAt: ago(0) }),
      ]);
      await waitFor(() => expect(row('o2')).toBeTruthy());
      await act(async () => first.resolve([monitor('a')]));
      expect(row('o2')).toBeTruthy();
    });

    it('ends the loading state with its error when it fails', async () => {
      const first = await subscribeDuringFirstLoad(() => Promise.reject(new ApiError('Service unavailable', 503)));
      await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Service unavailable'));
      expect(screen.queryByText('Loading…')).toBeNull();
      await act(async () => first.resolve([monitor('a')]));
      expect(screen.queryByText('Loading…')).toBeNull();
      expect(row('a')).toBeNull();
    });
  });

  it('sends nothing when the confirmation is declined, and removes the row once the service deleted it', async () => {
    api.listMonitors.mockResolvedValue([monitor('a'), monitor('b', { createdAt: ago(60) })]);
    renderPage();
    await waitFor(() => expect(row('a')).toBeTruthy());

    fireEvent.click(within(row('a')).getByRole('button', { name: 'Delete' }));
    expect(dialog()).toHaveTextContent('Delete monitor "Topic a"?');
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(api.deleteMonitor).not.toHaveBeenCalled();
    expect(row('a')).toBeTruthy();

    const pending = deferred<void>();
    api.deleteMonitor.mockReturnValue(pending.promise);
    fireEvent.click(within(row('a')).getByRole('button', { name: 'Delete' }));
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Delete' }));
    const busy = await within(row('a')).findByRole('button', { name: 'Deleting…' });
    expect(busy).toBeDisabled();
    expect(within(row('b')).getByRole('button', { name: 'Delete' })).toBeEnabled();
    expect(api.deleteMonitor).toHaveBeenCalledWith('a');
    await act(async () => pending.resolve());
    expect(row('a')).toBeNull();
    expect(row('b')).toBeTruthy();
  });

  it('keeps the row and shows the message, or the fallback, when the delete fails', async () => {
    api.listMonitors.mockResolvedValue([monitor('a')]);
    api.deleteMonitor
      .mockRejectedValueOnce(new ApiError('Monitor is locked', 409))
      .mockRejectedValueOnce(new Error(''));
    renderPage();
    await waitFor(() => expect(row('a')).toBeTruthy());
    for (const expected of ['Monitor is locked', 'Failed to delete']) {
      fireEvent.click(within(row('a')).getByRole('button', { name: 'Delete' }));
      fireEvent.click(within(dialog()).getByRole('button', { name: 'Delete' }));
      await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent(expected));
      expect(within(row('a')).getByRole('button', { name: 'Delete' })).toBeEnabled();
    }
  });

  it('unsubscribes an official monitor and offers Subscribe again in the catalogue without reloading it', async () => {
    api.listMonitors.mockResolvedValue([monitor('o1', { isOfficial: true, subscribedAt: ago(1) }), monitor('own')]);
    api.listOfficialMonitors.mockResolvedValue([official('o1', true), official('o2', false)]);
    api.unsubscribeOfficialMonitor.mockResolvedValue(undefined);
    renderPage();
    await waitFor(() => expect(row('o1')).toBeTruthy());
    const catalogue = await screen.findByRole('region', { name: /Hot topics/ });
    const entry = () => catalogue.querySelector<HTMLElement>('[data-official-id="o1"]')!;
    await waitFor(() => expect(within(entry()).getByRole('link', { name: 'Open' })).toBeInTheDocument());
    expect(within(row('o1')).getByText('Featured')).toBeInTheDocument();

    fireEvent.click(within(row('o1')).getByRole('button', { name: 'Unsubscribe' }));
    expect(dialog()).toHaveTextContent('Unsubscribe from official monitor "Topic o1"?');
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Unsubscribe' }));
    await waitFor(() => expect(row('o1')).toBeNull());
    expect(api.unsubscribeOfficialMonitor).toHaveBeenCalledWith('o1');
    expect(api.deleteMonitor).not.toHaveBeenCalled();
    expect(within(entry()).getByRole('button', { name: 'Subscribe' })).toBeInTheDocument();
    expect(api.listOfficialMonitors).toHaveBeenCalledTimes(1);
  });

  it('does not bring a removed row back from a reload that was asked before the removal', async () => {
    api.listMonitors.mockResolvedValueOnce([monitor('a'), monitor('b')]);
    api.listOfficialMonitors.mockResolvedValue([official('o2', false)]);
    renderPage();
    await waitFor(() => expect(row('a')).toBeTruthy());

    // Subscribing reloads the list silently; that answer arrives after the delete.
    const reload = deferred<MonitorRecord[]>();
    api.listMonitors.mockReturnValueOnce(reload.promise);
    api.subscribeOfficialMonitor.mockResolvedValue({ subscribedAt: ago(0), muted: false });
    fireEvent.click(await screen.findByRole('button', { name: 'Subscribe' }));
    await waitFor(() => expect(api.listMonitors).toHaveBeenCalledTimes(2));

    api.deleteMonitor.mockResolvedValue(undefined);
    fireEvent.click(within(row('a')).getByRole('button', { name: 'Delete' }));
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(row('a')).toBeNull());

    await act(async () =>
      reload.resolve([monitor('a'), monitor('b'), monitor('o2', { isOfficial: true, subscribedAt: ago(0) })]),
    );
    expect(row('o2')).toBeTruthy();
    expect(row('a')).toBeNull();
  });

  it('takes only the newest reload answer, and a failed reload keeps the rows with its error', async () => {
    api.listMonitors.mockResolvedValueOnce([monitor('a')]);
    api.listOfficialMonitors.mockResolvedValue([official('o2', false), official('o3', false), official('o4', false)]);
    api.subscribeOfficialMonitor.mockResolvedValue({ subscribedAt: ago(0), muted: false });
    renderPage();
    await waitFor(() => expect(row('a')).toBeTruthy());
    const subscribe = async (id: string) => {
      const entry = await waitFor(() => document.querySelector<HTMLElement>(`[data-official-id="${id}"]`)!);
      fireEvent.click(within(entry).getByRole('button', { name: 'Subscribe' }));
    };
    const subscribed = (id: string) => monitor(id, { isOfficial: true, subscribedAt: ago(0) });

    const older = deferred<MonitorRecord[]>();
    const newer = deferred<MonitorRecord[]>();
    api.listMonitors.mockReturnValueOnce(older.promise).mockReturnValueOnce(newer.promise);
    await subscribe('o2');
    await waitFor(() => expect(api.listMonitors).toHaveBeenCalledTimes(2));
    await subscribe('o3');
    await waitFor(() => expect(api.listMonitors).toHaveBeenCalledTimes(3));
    await act(async () => newer.resolve([monitor('a'), subscribed('o2'), subscribed('o3')]));
    expect(row('o3')).toBeTruthy();
    await act(async () => older.resolve([monitor('a'), subscribed('o2')]));
    expect(row('o3')).toBeTruthy();

    api.listMonitors.mockRejectedValueOnce(new ApiError('Service unavailable', 503));
    await subscribe('o4');
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Service unavailable'));
    expect(screen.queryByText('Loading…')).toBeNull();
    for (const id of ['a', 'o2', 'o3']) expect(row(id)).toBeTruthy();
  });

  it('shows a failed subscription in the page error line and keeps the list', async () => {
    api.listMonitors.mockResolvedValue([monitor('a')]);
    api.listOfficialMonitors.mockResolvedValue([official('o2', false)]);
    api.subscribeOfficialMonitor.mockRejectedValue(new ApiError('', 500));
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'Subscribe' }));
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Failed to subscribe'));
    expect(row('a')).toBeTruthy();
    expect(api.listMonitors).toHaveBeenCalledTimes(1);
  });

  it('refuses a blank topic without sending it, and sends a trimmed one, reloads silently and opens its overview when ready', async () => {
    api.listMonitors.mockResolvedValue([monitor('a')]);
    renderPage();
    await waitFor(() => expect(row('a')).toBeTruthy());
    expect(within(row('a')).getByRole('link', { name: 'Settings' })).toHaveAttribute(
      'href',
      '/app/monitors/a/settings',
    );
    const input = screen.getByRole('textbox', { name: 'Topic to monitor…' });
    fireEvent.change(input, { target: { value: '   ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Please enter a monitor topic');
    expect(input).toHaveValue('   ');
    expect(api.createMonitor).not.toHaveBeenCalled();

    api.createMonitor.mockResolvedValue({ id: 'new', createStep: 'understand' });
    api.getCreateStatus.mockResolvedValue({ createStatus: 'ready', createStep: 'done' });
    fireEvent.change(input, { target: { value: '  Solid-state battery supply chain ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    expect(screen.queryByRole('alert')).toBeNull();
    await waitFor(() => expect(input).toHaveValue(''));
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent('/app/monitors?monitor=new'));
    expect(api.createMonitor).toHaveBeenCalledWith('Solid-state battery supply chain');
    expect(api.listMonitors).toHaveBeenCalledTimes(2);
    expect(screen.queryByText('Loading…')).toBeNull();
  });

  it('keeps a refused topic in the field, and stops an overlong one before sending it, saying the limit', async () => {
    api.listMonitors.mockResolvedValue([]);
    renderPage();
    await waitFor(() => expect(screen.getByText(/No monitors|Create/)).toBeTruthy());
    const input = screen.getByRole('textbox', { name: 'Topic to monitor…' });

    api.createMonitor.mockRejectedValue(new ApiError('topic_not_meaningful', 400));
    fireEvent.change(input, { target: { value: 'news' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Please enter a meaningful monitor topic'));
    expect(input).toHaveValue('news');
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));

    // Near the limit the field says how much is left, past it by how much it is over.
    const hint = () => screen.queryByTestId('topic-length-hint');
    fireEvent.change(input, { target: { value: 'a'.repeat(449) } });
    expect(hint()).toBeNull();
    fireEvent.change(input, { target: { value: ` ${'a'.repeat(460)} ` } });
    expect(hint()).toHaveTextContent('40 characters left');
    expect(input).toHaveAttribute('aria-describedby', hint()!.id);
    fireEvent.change(input, { target: { value: 'a'.repeat(503) } });
    expect(hint()).toHaveTextContent('3 characters over the limit of 500');

    api.createMonitor.mockClear();
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    expect(screen.getByRole('alert')).toHaveTextContent('A topic can have at most 500 characters; this one has 503');
    expect(api.createMonitor).not.toHaveBeenCalled();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(input).toHaveValue('a'.repeat(503));
  });
});
