import { StrictMode } from 'react';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter, Route, Routes } from 'react-router-dom';
import { ApiError } from '@/api';
import { ConfirmProvider } from '@/kit';
import { translate } from '@/i18n';
import { QueryProvider, createQueryClient, type QueryClient } from '@/query';
import { notificationKeys } from './keys';
import type { NotificationRecord } from '@/inbox';
import type { NotificationList } from './queries';
import { deferred, notificationRecord } from '@/test-fixtures';

const api = vi.hoisted(() => ({
  listNotifications: vi.fn(),
  getNotification: vi.fn(),
  markNotificationRead: vi.fn(),
  markAllNotificationsRead: vi.fn(),
  deleteNotification: vi.fn(),
  getUnreadNotificationCount: vi.fn(),
}));
// The inbox's service calls, for the screens and for the unread count behind them alike.
vi.mock('@/inbox/api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/inbox/api')>()),
  ...api,
}));

const { NotificationCentre } = await import('./NotificationCentre');
const { NotificationDetailPage } = await import('./NotificationDetailPage');
const { notifySubscribers } = await import('@/inbox');

function answersById(answers: Record<string, Promise<NotificationRecord>>) {
  api.getNotification.mockImplementation((id: string) => answers[id] ?? Promise.reject(new ApiError(`no ${id}`, 404)));
}

let client: QueryClient;

function renderAt(path: string) {
  return render(
    <StrictMode>
      <QueryProvider client={client}>
        <ConfirmProvider>
          <MemoryRouter initialEntries={[path]}>
            <Routes>
              <Route path="/app/notifications" element={<NotificationCentre />} />
              <Route path="/app/notifications/:id" element={<NotificationDetailPage />} />
            </Routes>
          </MemoryRouter>
        </ConfirmProvider>
      </QueryProvider>
    </StrictMode>,
  );
}

const listed = () => client.getQueryData<NotificationList>(notificationKeys.list)?.items ?? [];
const seedList = (items: NotificationRecord[]) =>
  client.setQueryData<NotificationList>(notificationKeys.list, { items, total: items.length });
const row = (id: string) => document.querySelector(`[data-testid="notification-row"][data-notification-id="${id}"]`);
const shownDetail = () => screen.queryByTestId('notification-detail')?.getAttribute('data-notification-id') ?? null;

beforeEach(() => {
  client = createQueryClient();
  for (const fn of Object.values(api)) fn.mockReset();
  api.getUnreadNotificationCount.mockResolvedValue(0);
  api.markNotificationRead.mockResolvedValue(undefined);
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  client.clear();
});

describe('the centre beside its detail', () => {
  const rows = [notificationRecord('a', { createdAt: '2026-01-02T00:00:00Z' }), notificationRecord('b')];

  beforeEach(() => {
    api.listNotifications.mockResolvedValue({ items: rows, total: rows.length });
  });

  it.each([
    ['before', ['a', 'b']],
    ['after', ['b', 'a']],
  ])('never lets the answer for an earlier selection, arriving %s the current one, replace it', async (_, order) => {
    const answers = { a: deferred<NotificationRecord>(), b: deferred<NotificationRecord>() };
    answersById({ a: answers.a.promise, b: answers.b.promise });
    renderAt('/app/notifications?n=a');
    expect(await screen.findByText(translate('common.loading'))).toBeInTheDocument();

    fireEvent.click(row('b')!);
    let currentAnswered = false;
    for (const id of order as Array<'a' | 'b'>) {
      await act(async () => answers[id].resolve(rows.find((item) => item.id === id)!));
      currentAnswered ||= id === 'b';
      expect(shownDetail()).toBe(currentAnswered ? 'b' : null);
    }
    expect(row('b')).toHaveAttribute('aria-current', 'true');
  });

  it('shows no detail for a selection whose load fails', async () => {
    answersById({});
    renderAt('/app/notifications?n=gone');
    expect(await screen.findByText(translate('workspace.selectNotification'))).toBeInTheDocument();
    expect(shownDetail()).toBeNull();
  });

  it('takes in a live notification as an unread row, and opens it from the record the event fetched', async () => {
    const fresh = notificationRecord('c', { readAt: null, createdAt: '2026-01-03T00:00:00Z' });
    const renewed = deferred<NotificationRecord>();
    answersById({ a: Promise.resolve(rows[0]!), c: Promise.resolve(fresh) });
    renderAt('/app/notifications?n=a');
    expect(await screen.findByTestId('notification-detail')).toHaveAttribute('data-notification-id', 'a');

    await act(async () => notifySubscribers({ notificationId: 'c', title: '', body: '', createdAt: fresh.createdAt }));
    expect(row('c')).toHaveAttribute('data-unread', 'true');
    expect(shownDetail()).toBe('a');
    expect(api.getNotification).toHaveBeenCalledTimes(2);

    // The opened record shows at once, read, while the service is asked again.
    answersById({ c: renewed.promise });
    fireEvent.click(row('c')!);
    await act(async () => {});
    expect(shownDetail()).toBe('c');
    const detail = screen.getByTestId('notification-detail');
    expect(within(detail).queryByRole('button', { name: translate('notifications.markRead') })).toBeNull();
    expect(api.markNotificationRead).toHaveBeenCalledWith('c');
    await act(async () => renewed.resolve(fresh));
    expect(shownDetail()).toBe('c');
    expect(row('c')).toHaveAttribute('data-unread', 'false');
  });
});

describe("the centre's list", () => {
  it('says what failed on a first load, and its retry loads the list', async () => {
    api.listNotifications.mockRejectedValueOnce(new ApiError('list down', 503));
    api.listNotifications.mockResolvedValue({ items: [notificationRecord('a')], total: 1 });
    renderAt('/app/notifications');
    expect(await screen.findByRole('alert')).toHaveTextContent('list down');
    fireEvent.click(screen.getByRole('button', { name: translate('workspace.retry') }));
    expect(await screen.findByText('Title a')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows the old list at once on a return, keeping a read the service has not had yet', async () => {
    const unread = notificationRecord('u', { readAt: null, createdAt: '2026-01-02T00:00:00Z' });
    api.listNotifications.mockResolvedValue({ items: [unread, notificationRecord('a')], total: 2 });
    api.markNotificationRead.mockReturnValue(new Promise(() => {}));
    answersById({ u: Promise.resolve(unread) });
    const first = renderAt('/app/notifications');
    expect(await screen.findByText('Body u')).toBeInTheDocument();
    fireEvent.click(row('u')!);
    expect(row('u')).toHaveAttribute('data-unread', 'false');
    first.unmount();

    const again = deferred<{ items: NotificationRecord[]; total: number }>();
    api.listNotifications.mockReturnValue(again.promise);
    renderAt('/app/notifications');
    await act(async () => {});
    expect(row('a')).not.toBeNull();
    await act(async () => again.resolve({ items: [unread, notificationRecord('a')], total: 2 }));
    expect(api.listNotifications).toHaveBeenCalledTimes(2);
    expect(row('u')).toHaveAttribute('data-unread', 'false');
  });
});

describe('the detail page on a narrow screen', () => {
  beforeEach(() => {
    vi.stubGlobal(
      'matchMedia',
      vi.fn(() => ({ matches: false, addEventListener: () => {}, removeEventListener: () => {} })),
    );
  });

  it('reads an unread notification once, then shows it and marks it read in the list', async () => {
    seedList([notificationRecord('x', { readAt: null })]);
    answersById({ x: Promise.resolve(notificationRecord('x', { readAt: null })) });
    renderAt('/app/notifications/x');
    expect(await screen.findByTestId('notification-detail')).toHaveAttribute('data-notification-id', 'x');
    expect(api.markNotificationRead).toHaveBeenCalledTimes(1);
    expect(listed()[0]!.readAt).not.toBeNull();
  });

  it.each([
    ['the record cannot be loaded', () => answersById({}), 'no x'],
    [
      'the read fails',
      () => {
        answersById({ x: Promise.resolve(notificationRecord('x', { readAt: null })) });
        api.markNotificationRead.mockRejectedValue(new Error(''));
      },
      translate('common.loadFailed'),
    ],
  ])('says what failed when %s, with a way back', async (_case, arrange, message) => {
    arrange();
    renderAt('/app/notifications/x');
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.getByRole('link', { name: translate('notifications.backToList') })).toBeInTheDocument();
    expect(shownDetail()).toBeNull();
  });

  it('drops a deleted notification from the cache, so its address never shows it again', async () => {
    const record = notificationRecord('x');
    answersById({ x: Promise.resolve(record) });
    seedList([record]);
    // Once deleted, the service knows it no more.
    api.deleteNotification.mockImplementation(() => {
      answersById({});
      return Promise.resolve();
    });
    api.listNotifications.mockReturnValue(new Promise(() => {}));
    renderAt('/app/notifications/x');
    expect(await screen.findByTestId('notification-detail')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'More actions' }));
    fireEvent.click(screen.getByRole('button', { name: translate('notifications.delete') }));
    fireEvent.click(await screen.findByRole('button', { name: translate('common.delete') }));
    await vi.waitFor(() => expect(api.deleteNotification).toHaveBeenCalledWith('x'));
    await vi.waitFor(() => expect(client.getQueryData(notificationKeys.detail('x'))).toBeUndefined());
    expect(listed()).toEqual([]);
  });

  it('keeps a read made here when a live update or a fetch still carries the older unread state', async () => {
    const { upsertListed, notificationDetailQuery } = await import('./queries');
    seedList([notificationRecord('x', { readAt: '2026-12-17T08:00:00Z' })]);
    upsertListed(client, notificationRecord('x', { readAt: null, title: 'Renamed' }));
    expect(listed()[0]).toMatchObject({ title: 'Renamed', readAt: '2026-12-17T08:00:00Z' });

    client.setQueryData(notificationKeys.detail('x'), notificationRecord('x', { readAt: '2026-12-17T08:00:00Z' }));
    answersById({ x: Promise.resolve(notificationRecord('x', { readAt: null })) });
    await client.fetchQuery(notificationDetailQuery('x'));
    expect(client.getQueryData<NotificationRecord>(notificationKeys.detail('x'))!.readAt).toBe('2026-12-17T08:00:00Z');
  });

  it.each([
    ['an answer still marks the list read', (read: ReturnType<typeof deferred<void>>) => read.resolve(), true],
    ['a failure leaves it unread', (read: ReturnType<typeof deferred<void>>) => read.reject(new Error('')), false],
  ])('a read answered after the page is left: %s', async (_, arrive, marked) => {
    const read = deferred<void>();
    api.markNotificationRead.mockReturnValue(read.promise);
    answersById({ x: Promise.resolve(notificationRecord('x', { readAt: null })) });
    seedList([notificationRecord('x', { readAt: null })]);
    const view = renderAt('/app/notifications/x');
    await vi.waitFor(() => expect(api.markNotificationRead).toHaveBeenCalledTimes(1));
    view.unmount();
    await act(async () => arrive(read));
    expect(listed()[0]!.readAt !== null).toBe(marked);
  });

  it('reads nothing when left before the record arrives', async () => {
    const x = deferred<NotificationRecord>();
    answersById({ x: x.promise });
    seedList([notificationRecord('x', { readAt: null })]);
    const view = renderAt('/app/notifications/x');
    await screen.findByText(translate('common.loading'));
    view.unmount();
    await act(async () => x.resolve(notificationRecord('x', { readAt: null })));
    expect(api.markNotificationRead).not.toHaveBeenCalled();
    expect(listed()[0]!.readAt).toBeNull();
  });
});

describe('the centre opened by a quiet-hours summary', () => {
  it('lists only the alerts the address names until the user asks for all', async () => {
    const rows = ['a', 'b', 'c'].map((id, i) =>
      notificationRecord(id, { developmentId: `d-${id}`, createdAt: `2026-01-0${i + 1}T00:00:00Z` }),
    );
    api.listNotifications.mockResolvedValue({ items: rows, total: rows.length });
    renderAt(`/app/notifications?only=${encodeURIComponent('c,a')}`);
    expect(await screen.findByText(translate('notifications.onlyQuiet', { count: 2 }))).toBeInTheDocument();
    expect(row('a')).not.toBeNull();
    expect(row('c')).not.toBeNull();
    expect(row('b')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: translate('notifications.showAll') }));
    expect(row('b')).not.toBeNull();
    expect(screen.queryByTestId('centre-only')).toBeNull();
  });
});
