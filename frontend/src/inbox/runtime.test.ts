import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionStore } from '@/session';
import type { RealtimeHandlers } from '@/realtime';

const env = vi.hoisted(() => ({
  inShell: true,
  foreground: true,
  unread: 3,
  calls: [] as string[],
  handlers: null as RealtimeHandlers | null,
  channelStarts: 0,
  wired: 0,
  unwired: 0,
}));

vi.mock('@/desktop', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/desktop')>();
  const record =
    (name: string, answer: unknown = true) =>
    async (arg?: unknown) => {
      env.calls.push(arg === undefined ? name : `${name} ${JSON.stringify(arg)}`);
      return answer;
    };
  return {
    ...actual,
    isDesktopShell: () => env.inShell,
    desktopBridge: {
      secureStorageSet: async () => true,
      secureStorageRemove: async () => true,
      isDesktopAppInForeground: async () => env.foreground,
      ensureDesktopNotificationPermission: async () => true,
      showDesktopNotification: record('notify'),
      requestDesktopUserAttention: record('attention'),
      flashDesktopTray: record('flash'),
      clearDesktopUserAttention: record('clear'),
      setDesktopUnreadBadge: record('badge'),
      getDesktopDeviceInfo: async () => null,
      wireDesktopNotificationActions: async () => {
        env.wired += 1;
        return () => {
          env.unwired += 1;
        };
      },
    },
  };
});

vi.mock('@/realtime', () => ({
  realtimeChannel: {
    start: (handlers: RealtimeHandlers) => {
      if (env.handlers) return;
      env.channelStarts += 1;
      env.handlers = handlers;
    },
    stop: () => {
      env.handlers = null;
    },
    isStarted: () => env.handlers !== null,
  },
  registerCurrentDevice: async () => {},
  stopDeviceHeartbeat: () => {},
}));

vi.mock('@/api', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/api')>();
  return {
    ...actual,
    serviceClient: {
      get: async (path: string) => {
        env.calls.push(`GET ${path}`);
        if (path === '/notifications/unread-count') return { count: env.unread };
        return { items: [], total: 0 };
      },
    },
  };
});

const { runtimeCore: runtime } = await import('./runtime');
const { notificationRuntime } = await import('./notificationRuntime');
const { liveAlertStore } = await import('./liveAlertStore');
const { loadQuietHours, quietGate, quietHoursStore, setQuietClock } = await import('@/quiet');

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

async function deliver(payload: Record<string, unknown>) {
  env.handlers!.onCreated!({
    title: 'Strike',
    body: 'Cranes idle',
    createdAt: '',
    notificationId: 'n1',
    ...payload,
  } as never);
  for (let i = 0; i < 5; i += 1) await flush();
}

beforeEach(() => {
  Object.assign(env, {
    inShell: true,
    foreground: true,
    unread: 3,
    calls: [],
    handlers: null,
    channelStarts: 0,
    wired: 0,
    unwired: 0,
  });
  liveAlertStore.getState().dismissAll();
  sessionStore.getState().setSession('tok', { id: 'u1', email: 'a@example.org', username: 'A' });
  runtime.start();
});
afterEach(() => {
  runtime.stop();
  sessionStore.getState().clear();
});

describe('notification runtime in the shell', () => {
  it('starts one channel however often it is started, and only with a session', async () => {
    runtime.start();
    await flush();
    expect(env.channelStarts).toBe(1);
    expect(env.wired).toBe(1);
    runtime.stop();
    expect(env.unwired).toBe(1);
    sessionStore.getState().clear();
    runtime.start();
    expect(runtime.isStarted()).toBe(false);
  });

  it.each([
    ['in front', true, undefined, 12_000, false],
    ['in the background', false, undefined, 300_000, true],
    ['replayed while in front', true, true, 300_000, true],
  ])(
    'an event %s: a card, a native notification, attention only in the background',
    async (_case, foreground, replayed, lifetime, attention) => {
      env.foreground = foreground;
      const before = Date.now();
      await deliver({ replayed });
      const card = liveAlertStore.getState().alerts[0]!;
      expect(card.expiresAt - before).toBeGreaterThanOrEqual(lifetime);
      expect(card.expiresAt - Date.now()).toBeLessThanOrEqual(lifetime);
      const shellCalls = env.calls.filter((c) => !c.startsWith('GET'));
      expect(shellCalls).toEqual([
        'notify {"title":"Strike","body":"Cranes idle","notificationId":"n1"}',
        ...(attention ? ['attention', 'flash 3'] : []),
      ]);
    },
  );

  it('flashes with 1 when the notification was already read elsewhere', async () => {
    env.foreground = false;
    env.unread = 0;
    await deliver({});
    expect(env.calls).toContain('flash 1');
  });

  it('tells every subscriber after the count is fresh, even when one throws', async () => {
    const seen: string[] = [];
    notificationRuntime.subscribe(() => {
      throw new Error('broken list');
    });
    notificationRuntime.subscribe((event) => seen.push(`${event.notificationId} after ${env.calls.join(',')}`));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await deliver({ notificationId: 'n2' });
    expect(seen).toEqual(['n2 after GET /notifications/unread-count']);
  });

  it('refreshes the count and asks for the first 20 unread on every connection', async () => {
    env.handlers!.onConnect!();
    await flush();
    expect(env.calls).toEqual(['GET /notifications/unread-count', 'GET /notifications']);
  });

  it('on stop: removes the cards and subscribers and clears attention', async () => {
    const seen: string[] = [];
    notificationRuntime.subscribe((event) => seen.push(event.notificationId));
    env.foreground = false;
    await deliver({});
    runtime.stop();
    expect(liveAlertStore.getState().alerts).toEqual([]);
    expect(env.calls.at(-1)).toBe('clear');
    runtime.start();
    await deliver({ notificationId: 'n3' });
    expect(seen).toEqual(['n1']);
  });

  it('clears attention again when the window regains the focus', async () => {
    window.dispatchEvent(new Event('focus'));
    await flush();
    expect(env.calls).toContain('clear');
  });
});

describe('notification runtime in quiet hours (shell)', () => {
  const night = Date.parse('2026-12-18T23:00:00+08:00');
  beforeEach(async () => {
    await loadQuietHours();
    quietHoursStore.setState({
      settings: { enabled: true, start: '22:00', end: '23:30', days: [0, 1, 2, 3, 4, 5, 6] },
    });
    setQuietClock(() => night);
  });
  afterEach(() => {
    setQuietClock(null);
    quietHoursStore.setState({ settings: { enabled: false, start: '22:00', end: '07:30', days: [] } });
  });

  it('holds back the native notification, attention and flash, but not the count or the card, and sums up at the end', async () => {
    env.foreground = false;
    await deliver({ title: 'First' });
    await deliver({ notificationId: 'n2', title: 'Second', replayed: true });
    await deliver({ notificationId: 'n2', title: 'Second', replayed: true });
    expect(env.calls.filter((c) => !c.startsWith('GET'))).toEqual([]);
    expect(env.calls.filter((c) => c === 'GET /notifications/unread-count')).toHaveLength(3);
    expect(liveAlertStore.getState().alerts.map((a) => a.notificationId)).toEqual(['n2', 'n1']);

    setQuietClock(() => night + 31 * 60_000);
    quietGate.check();
    await flush();
    expect(env.calls.filter((c) => !c.startsWith('GET'))).toEqual([
      `notify ${JSON.stringify({
        title: '2 alerts while quiet hours were on',
        body: 'Second',
        notificationId: `quiet-hours-${night + 31 * 60_000}`,
        openPath: `/app/notifications?only=${encodeURIComponent('n2,n1')}`,
      })}`,
    ]);
  });
});

describe('notification runtime in a browser', () => {
  it('shows the card but no page notification while the page is visible', async () => {
    env.inShell = false;
    const constructed: string[] = [];
    vi.stubGlobal(
      'Notification',
      Object.assign(
        function FakeNotification(title: string) {
          constructed.push(title);
        },
        { permission: 'granted', requestPermission: async () => 'granted' },
      ),
    );
    await deliver({ severity: 'high' });
    expect(liveAlertStore.getState().alerts.map((a) => [a.notificationId, a.severity])).toEqual([['n1', 'high']]);
    expect(constructed).toEqual([]);
    expect(env.calls.filter((c) => !c.startsWith('GET'))).toEqual([]);
    vi.unstubAllGlobals();
  });
});

describe('open lists follow live events', () => {
  it('refresh at most once per 5 s, folding events inside the pause into one call at its end', async () => {
    const { onNotificationEvents } = await import('./onNotificationEvents');
    const { notifySubscribers } = await import('./subscribers');
    vi.useFakeTimers();
    try {
      let calls = 0;
      const stop = onNotificationEvents(() => (calls += 1));
      const event = { notificationId: 'n', title: '', body: '', createdAt: '' };
      notifySubscribers(event);
      expect(calls).toBe(1);
      notifySubscribers(event);
      notifySubscribers(event);
      vi.advanceTimersByTime(4_999);
      expect(calls).toBe(1);
      vi.advanceTimersByTime(1);
      expect(calls).toBe(2);
      notifySubscribers(event);
      stop();
      vi.advanceTimersByTime(10_000);
      notifySubscribers(event);
      expect(calls).toBe(2);
    } finally {
      vi.useRealTimers();
    }
  });
});
