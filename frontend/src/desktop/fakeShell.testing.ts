// A stand-in for the shell's injected page API, for unit tests: records every
// command and answers from a table of handlers.
import type { ShellApi } from './environment';

type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeShell {
  calls: Array<{ cmd: string; args: Record<string, unknown> }>;
  handlers: Record<string, Handler>;
  emit(event: string, payload: unknown): void;
  listeners: Map<string, Set<(payload: unknown) => void>>;
  called(cmd: string): Array<Record<string, unknown>>;
  remove(): void;
}

export function installFakeShell(handlers: Record<string, Handler> = {}): FakeShell {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const fake: FakeShell = {
    calls: [],
    handlers,
    listeners,
    emit(event, payload) {
      for (const cb of listeners.get(event) ?? []) cb(payload);
    },
    called(cmd) {
      return fake.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
    },
    remove() {
      delete window.__NORVALE__;
    },
  };
  const api: ShellApi = {
    async invoke(cmd, args = {}) {
      fake.calls.push({ cmd, args });
      const handler = fake.handlers[cmd];
      if (!handler) throw new Error(`unknown command ${cmd}`);
      return handler(args);
    },
    async listen(event, cb) {
      const set = listeners.get(event) ?? new Set();
      set.add(cb);
      listeners.set(event, set);
      return () => set.delete(cb);
    },
  };
  window.__NORVALE__ = api;
  return fake;
}

/** A key-value store plug-in over in-memory files. */
export function fakeStoreHandlers(files: Record<string, Record<string, unknown>>): Record<string, Handler> {
  const file = (args: Record<string, unknown>) => (files[String(args.file)] ??= {});
  return {
    'plugin:store|get': (a) => file(a)[String(a.key)] ?? null,
    'plugin:store|set': (a) => {
      file(a)[String(a.key)] = a.value;
      return null;
    },
    'plugin:store|delete': (a) => {
      delete file(a)[String(a.key)];
      return null;
    },
    'plugin:store|save': () => null,
  };
}
