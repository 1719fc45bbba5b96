// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionStore } from '@/session';
import { acceptedPayload } from '@/realtime';
import {
  displayTitle,
  eventKind,
  openableLink,
  secondaryText,
  sourceLabel,
  urgencyLevel,
  urgencyPercent,
} from './model';
import { liveAlertStore } from './liveAlertStore';
import { notificationDetailPath } from './openNotification';

const service = vi.hoisted(() => ({ calls: [] as string[], count: 4 as number | Error }));
vi.mock('@/api', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/api')>();
  const serialize = (params?: Record<string, unknown>) =>
    params ? `?${new URLSearchParams(Object.entries(params).map(([k, v]) => [k, String(v)])).toString()}` : '';
  const answer = async (method: string, path: string, options?: { params?: Record<string, unknown> }) => {
    service.calls.push(`${method} ${path}${serialize(options?.params)}`);
    if (path === '/notifications/unread-count') {
      if (service.count instanceof Error) throw service.count;
      return { count: service.count };
    }
    return { items: [], total: 0 };
  };
  return {
    ...actual,
    serviceClient: {
      get: (path: string, options?: { params?: Record<string, unknown> }) => answer('GET', path, options),
      patch: (path: string) => answer('PATCH', path),
      delete: (path: string) => answer('DELETE', path),
    },
  };
});

const { listNotifications, listUnreadNotifications, markNotificationRead, deleteNotification, getNotification } =
  await import('./api');
const { useNotificationUnreadStore } = await import('./unreadStore');

describe('derived values', () => {
  it.each([
    ['all three the same', 'Port strike', 'Port strike', 'Port strike', 'Port strike', null],
    ['empty title', '', 'Cranes idle', 'Ports', 'Cranes idle', null],
    ['title repeats the monitor', 'Ports', 'Cranes idle', 'Ports', 'Cranes idle', null],
    [
      'title and body differ from each other and the monitor',
      'Strike called',
      'Cranes idle',
      'Ports',
      'Strike called',
      'Cranes idle',
    ],
    ['everything empty', '  ', '', '', '', null],
    ['only the monitor', '', '', ' Ports ', 'Ports', null],
    ['title equals body, spaces aside', ' Same ', 'Same', 'Ports', 'Same', null],
    ['mark-up is text like any other', '<b>x</b>', '', 'Ports', '<b>x</b>', null],
  ])('%s', (_case, title, body, monitorTitle, shown, second) => {
    expect(displayTitle({ title, body, monitorTitle })).toBe(shown);
    expect(secondaryText({ title, body, monitorTitle })).toBe(second);
  });

  it.each([
    [0.456, 'medium', '46%'],
    [1.7, 'high', '100%'],
    [-0.2, 'low', '0%'],
    [0.45, 'medium', '45%'],
    [0.75, 'high', '75%'],
    [0.4499, 'low', '45%'],
    ['0.9', 'unset', null],
    [Number.NaN, 'unset', null],
    [Number.POSITIVE_INFINITY, 'unset', null],
    [null, 'unset', null],
    [undefined, 'unset', null],
  ])('urgency %s is %s (%s)', (score, level, percent) => {
    expect(urgencyLevel(score)).toBe(level);
    expect(urgencyPercent(score)).toBe(percent);
  });

  it.each([
    ['monitor_update', 'updated', 'other'],
    ['development', 'updated', 'updated'],
    ['development', 'created', 'created'],
    ['', 'anything', 'created'],
  ])('kind %s with event %s is %s', (notificationKind, developmentEvent, kind) => {
    expect(eventKind({ notificationKind, developmentEvent })).toBe(kind);
  });

  it('labels the source by name, else by author, else nothing', () => {
    expect(sourceLabel({ sourceDisplayName: ' Reuters ', authorScreenName: 'x' })).toBe('Reuters');
    expect(sourceLabel({ sourceDisplayName: ' ', authorScreenName: ' ann ' })).toBe('@ann');
    expect(sourceLabel({ sourceDisplayName: null, authorScreenName: null })).toBe('');
  });

  it.each([
    ['https://example.org/a', 'https://example.org/a'],
    [' http://example.org ', 'http://example.org'],
    ['javascript:alert(1)', null],
    ['mailto:a@example.org', null],
    ['/r/topic', null],
    ['', null],
    [null, null],
  ])('opens link %s as %s', (link, openable) => {
    expect(openableLink(link)).toBe(openable);
  });

  it('encodes ids that carry path or query characters in the detail route', () => {
    expect(notificationDetailPath('a/b?c%d')).toBe('/app/notifications/a%2Fb%3Fc%25d');
  });
});

describe('the channel lets through only payloads with a text notification id', () => {
  it.each([
    ['not an object', 'n1', false],
    ['null', null, false],
    ['an array', ['n1'], false],
    ['no id', { title: 't' }, false],
    ['a numeric id', { notificationId: 42 }, false],
    ['a text id', { notificationId: 'n1' }, true],
    ['an id with / ? %', { notificationId: 'a/b?c%' }, true],
  ])('%s', (_case, payload, passes) => {
    expect(acceptedPayload(payload) !== null).toBe(passes);
  });
});

describe('service calls', () => {
  beforeEach(() => {
    service.calls = [];
  });

  it('sends the list query keys in order, unreadOnly only when set, and encodes ids', async () => {
    await listNotifications(2, 50);
    await listUnreadNotifications();
    await getNotification('a/b');
    await markNotificationRead('x?y');
    await deleteNotification('50%');
    expect(service.calls).toEqual([
      'GET /notifications?page=2&pageSize=50',
      'GET /notifications?page=1&pageSize=20&unreadOnly=true',
      'GET /notifications/a%2Fb',
      'PATCH /notifications/x%3Fy/read',
      'DELETE /notifications/50%25',
    ]);
  });
});

describe('unread count store', () => {
  beforeEach(() => {
    service.calls = [];
    service.count = 4;
    sessionStore.getState().setSession('tok', { id: 'u1', email: 'a@example.org', username: 'A' });
    useNotificationUnreadStore.getState().reset();
  });
  afterEach(() => sessionStore.getState().clear());

  it('mirrors the service, keeps the old count on failure and never goes below 0', async () => {
    await useNotificationUnreadStore.getState().refresh();
    expect(useNotificationUnreadStore.getState().count).toBe(4);
    service.count = new Error('down');
    await useNotificationUnreadStore.getState().refresh();
    expect(useNotificationUnreadStore.getState().count).toBe(4);
    useNotificationUnreadStore.getState().applyDelta(-5);
    expect(useNotificationUnreadStore.getState().count).toBe(0);
    useNotificationUnreadStore.getState().applyDelta(2);
    expect(useNotificationUnreadStore.getState().count).toBe(2);
  });

  it('asks nothing without a session and resets on sign-out', async () => {
    useNotificationUnreadStore.setState({ count: 9 });
    sessionStore.getState().clear();
    expect(useNotificationUnreadStore.getState().count).toBe(0);
    useNotificationUnreadStore.setState({ count: 9 });
    await useNotificationUnreadStore.getState().refresh();
    expect(useNotificationUnreadStore.getState().count).toBe(0);
    expect(service.calls).toEqual([]);
  });
});

describe('live alert store', () => {
  const event = (notificationId: string, fields: Record<string, unknown> = {}) => ({
    notificationId,
    title: `T ${notificationId}`,
    body: `B ${notificationId}`,
    createdAt: '2026-01-01T00:00:00Z',
    ...fields,
  });
  beforeEach(() => liveAlertStore.getState().dismissAll());

  it('keeps the newest three, one card per notification, moved to the top with a new lifetime', () => {
    const store = liveAlertStore.getState();
    store.pushFromPayload(event('a'), 12_000, 1_000);
    store.pushFromPayload(event('b'), 12_000, 2_000);
    store.pushFromPayload(event('c'), 12_000, 3_000);
    store.pushFromPayload(event('a'), 300_000, 4_000);
    expect(liveAlertStore.getState().alerts.map((a) => [a.notificationId, a.expiresAt])).toEqual([
      ['a', 304_000],
      ['c', 15_000],
      ['b', 14_000],
    ]);
    store.pushFromPayload(event('d'), undefined, 5_000);
    const alerts = liveAlertStore.getState().alerts;
    expect(alerts.map((a) => a.notificationId)).toEqual(['d', 'a', 'c']);
    expect(alerts[0]).toMatchObject({ id: 'd:5000', expiresAt: 17_000, severity: 'info', monitorTitle: 'B d' });
    store.dismiss('a:4000');
    expect(liveAlertStore.getState().alerts.map((a) => a.notificationId)).toEqual(['d', 'c']);
  });

  it('takes the monitor title, else the body, trimmed', () => {
    const store = liveAlertStore.getState();
    store.pushFromPayload(event('m', { monitorTitle: '  Ports ', severity: 'high' }), 1, 0);
    store.pushFromPayload(event('n', { monitorTitle: undefined, body: ' body only ' }), 1, 0);
    expect(liveAlertStore.getState().alerts.map((a) => [a.monitorTitle, a.severity])).toEqual([
      ['body only', 'info'],
      ['Ports', 'high'],
    ]);
  });
});
