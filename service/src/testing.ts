// Test support: a real service on a free port (for Socket.IO) with its own temporary data
// folder; HTTP requests go through Fastify's inject.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startService, type RunningService } from './server.ts';
import { loadSettings, type Settings } from './settings.ts';

export interface ApiAnswer {
  status: number;
  body: { code?: number; data?: unknown; message?: string } & Record<string, unknown>;
}

export interface TestService {
  url: string;
  dataDir: string;
  service: RunningService;
  /** `from` sends the request from another loopback address (127.0.0.2 and so on), as another client would. */
  api(
    method: string,
    urlPath: string,
    options?: { token?: string; body?: unknown; raw?: string; headers?: Record<string, string>; from?: string },
  ): Promise<ApiAnswer>;
  latestCode(to: string): string;
  close(): Promise<void>;
  restart(): Promise<void>;
}

export async function startTestService(overrides: Partial<Settings> = {}, dataDir?: string): Promise<TestService> {
  const dir = dataDir ?? fs.mkdtempSync(path.join(os.tmpdir(), 'norvale-test-'));
  const settings = (): Settings =>
    loadSettings(
      {},
      {
        port: 0,
        dataDir: dir,
        seed: 'none',
        simulatorIntervalMs: 0,
        createStepMs: 40,
        baselineCatchUpMs: 0,
        quiet: true,
        uiDir: path.join(dir, 'no-ui'),
        ...overrides,
      },
    );
  let service = await startService(settings());
  const handle: TestService = {
    get url() {
      return service.url;
    },
    dataDir: dir,
    get service() {
      return service;
    },
    async api(method, urlPath, options = {}) {
      const headers: Record<string, string> = { accept: 'application/json', ...(options.headers ?? {}) };
      if (options.token) headers.authorization = `Bearer ${options.token}`;
      let body: string | undefined;
      if (options.raw !== undefined) {
        body = options.raw;
        headers['content-type'] ??= 'application/json';
      } else if (options.body !== undefined) {
        body = JSON.stringify(options.body);
        headers['content-type'] = 'application/json';
      }
      // Through inject: the whole Fastify pipeline without a socket. The client address
      // stands in for a request from another machine.
      const answer = await service.fastify.inject({
        method: method as 'GET',
        url: `/api${urlPath}`,
        headers,
        payload: body,
        remoteAddress: options.from ?? '127.0.0.1',
      });
      const status = answer.statusCode;
      const text = answer.body;
      let parsed: ApiAnswer['body'];
      try {
        parsed = text ? JSON.parse(text) : {};
      } catch {
        parsed = { text };
      }
      return { status, body: parsed };
    },
    latestCode(to) {
      const entry = service.app.outbox.latest(to);
      if (!entry?.code) throw new Error(`no code in the outbox for ${to}`);
      return entry.code;
    },
    async close() {
      await service.close();
      // A folder the helper made is the helper's to remove; a given one is the caller's.
      if (!dataDir) fs.rmSync(dir, { recursive: true, force: true });
    },
    async restart() {
      await service.close();
      service = await startService(settings());
    },
  };
  return handle;
}

let counter = 0;

/** Registers a fresh account through the public API and answers its token and user. */
export async function registerUser(
  t: TestService,
  email?: string,
): Promise<{ token: string; user: { id: string; email: string }; email: string; password: string }> {
  counter += 1;
  const address = email ?? `user${counter}-${Date.now()}@example.org`;
  const password = 'correct horse';
  const sent = await t.api('POST', '/auth/register/send-code', { body: { email: address } });
  if (sent.status !== 200) throw new Error(`send-code failed: ${JSON.stringify(sent.body)}`);
  const code = t.latestCode(address.toLowerCase());
  const answer = await t.api('POST', '/auth/register', {
    body: { email: address, code, password, confirmPassword: password, acceptTerms: true },
  });
  if (answer.status !== 200) throw new Error(`register failed: ${JSON.stringify(answer.body)}`);
  const data = answer.body.data as { access_token: string; user: { id: string; email: string } };
  return { token: data.access_token, user: data.user, email: address.toLowerCase(), password };
}

export async function waitFor<T>(
  what: string,
  probe: () => Promise<T | undefined> | T | undefined,
  timeoutMs = 5000,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/** Signs in to the seeded demo account with the address and password from the settings. */
export async function demoToken(t: TestService): Promise<string> {
  const { demoEmail, demoPassword } = t.service.app.settings;
  const answer = await t.api('POST', '/auth/login', { body: { account: demoEmail, password: demoPassword } });
  if (answer.status !== 200) throw new Error(`demo sign-in failed: ${JSON.stringify(answer.body)}`);
  return (answer.body.data as { access_token: string }).access_token;
}
