import type { MonitorRecord } from '@/monitorModel';
import type { NotificationRecord } from '@/inbox';

/** A ready monitor record for unit tests; `fields` override any part of it. */
export function monitorRecord(id: string, fields: Partial<MonitorRecord> = {}): MonitorRecord {
  return {
    id,
    title: `Monitor ${id}`,
    createStatus: 'ready',
    createStep: 'done',
    createdAt: '2026-01-01T00:00:00Z',
    updatedAt: '2026-01-01T00:00:00Z',
    sourceIds: ['s1'],
    ...fields,
  };
}

/** A read notification record for unit tests; `fields` override any part of it. */
export function notificationRecord(id: string, fields: Partial<NotificationRecord> = {}): NotificationRecord {
  return {
    id,
    title: `Title ${id}`,
    body: `Body ${id}`,
    monitorId: `m-${id}`,
    monitorTitle: `Monitor ${id}`,
    alertId: '',
    developmentId: null,
    developmentEvent: 'created',
    notificationKind: 'development',
    readAt: '2026-01-01T00:00:00Z',
    createdAt: '2026-01-01T00:00:00Z',
    sourceId: null,
    sourceDisplayName: null,
    authorScreenName: null,
    sourceAvatarUrl: null,
    link: null,
    feedItemId: null,
    urgencyScore: null,
    reasonCode: null,
    ...fields,
  };
}

/** A promise the test settles by hand, to order answers as a slow network would. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

type ShellHandler = (args: Record<string, unknown>) => unknown;

/** The page API of a shell whose key-value store files are the given objects; `handlers` answer other commands. */
export function installStoreShell(
  files: Record<string, Record<string, unknown>>,
  handlers: Record<string, ShellHandler> = {},
): { handlers: Record<string, ShellHandler>; remove(): void } {
  const file = (args: Record<string, unknown>) => (files[String(args.file)] ??= {});
  const all: Record<string, ShellHandler> = {
    'plugin:store|get': (a) => file(a)[String(a.key)] ?? null,
    'plugin:store|set': (a) => {
      file(a)[String(a.key)] = a.value;
      return null;
    },
    'plugin:store|save': () => null,
    ...handlers,
  };
  window.__NORVALE__ = {
    async invoke(cmd, args = {}) {
      const handler = all[cmd];
      if (!handler) throw new Error(`unknown command ${cmd}`);
      return handler(args);
    },
    listen: async () => () => {},
  };
  return {
    handlers: all,
    remove() {
      delete window.__NORVALE__;
    },
  };
}
