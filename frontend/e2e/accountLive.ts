// A fresh reference service for the account and frame browser tests. It serves
// the built UI too, and the pages open on it, so several runs on one machine
// never meet.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test as base } from './fixtures';
import {
  SERVICE_DIR,
  forwardToService,
  seedSession as seedStoredSession,
  sessionRecord,
  startReferenceService,
  type ReferenceService,
} from './referenceService';

export type LiveService = ReferenceService;

/** The newest code the service "sent" to an address, from its outbox file. */
export function latestCode(service: LiveService, to: string): string {
  const lines = readFileSync(join(service.dataDir, 'outbox', 'outbox.jsonl'), 'utf8')
    .trim()
    .split('\n');
  for (const line of lines.reverse()) {
    const entry = JSON.parse(line) as { to?: string; code?: string };
    if (entry.to === to && entry.code) return entry.code;
  }
  throw new Error(`no code in the outbox for ${to}`);
}

export async function callService<T>(service: LiveService, path: string, body?: unknown, token?: string): Promise<T> {
  const response = await fetch(`${service.url}/api${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = (await response.json()) as { data?: T; message?: string };
  if (!response.ok) throw new Error(`${path} answered ${response.status}: ${payload.message}`);
  return payload.data as T;
}

export interface Account {
  email: string;
  password: string;
  token: string;
  user: Record<string, unknown>;
}

let accountSeq = 0;

/** A unique address per call, so the per-address code limits of the service never meet. */
export function freshEmail(tag: string): string {
  accountSeq += 1;
  return `${tag}-${process.pid}-${accountSeq}-${Date.now()}@example.org`;
}

/** Registers through the service's API, with the code from the outbox. */
export async function createAccount(service: LiveService, tag: string, password = 'first-pass'): Promise<Account> {
  const email = freshEmail(tag);
  await callService(service, '/auth/register/send-code', { email });
  const code = latestCode(service, email);
  const answer = await callService<{ access_token: string; user: Record<string, unknown> }>(service, '/auth/register', {
    email,
    code,
    password,
    confirmPassword: password,
    acceptTerms: true,
  });
  return { email, password, token: answer.access_token, user: answer.user };
}

/** Records the official-monitor skip, after which a sign-in honours its return path. */
export async function skipOnboarding(service: LiveService, account: Account): Promise<void> {
  await callService(service, '/users/me/official-onboarding/skip', {}, account.token);
}

/** Puts the account's session into local storage before the first page of the test loads, once. */
export async function seedSession(page: Page, account: Account): Promise<void> {
  const answer = { access_token: account.token, user: { ...account.user, email: account.email } };
  await seedStoredSession(page, sessionRecord(answer));
}

/** The address of a one-time impersonation link, made by the service's admin command. */
export function impersonationPath(service: LiveService, who: string): string {
  const result = spawnSync(
    'npm',
    [
      '--prefix',
      SERVICE_DIR,
      'run',
      '--silent',
      'admin',
      '--',
      'impersonate',
      '--user',
      who,
      '--data',
      service.dataDir,
    ],
    { encoding: 'utf8' },
  );
  const code = /^code: (\S+)$/m.exec(result.stdout)?.[1];
  if (!code) throw new Error(`admin impersonate failed: ${result.stderr}`);
  return `/impersonate#code=${encodeURIComponent(code)}`;
}

export const test = base.extend<{ live: LiveService }, { liveService: LiveService; liveSeed: 'none' | 'demo' }>({
  // No demo data by default: with an empty official catalogue a new account goes
  // straight into the frame rather than to the official-monitor picker. A spec
  // about that picker sets 'demo' with test.use.
  liveSeed: ['none', { scope: 'worker', option: true }],
  liveService: [
    async ({ liveSeed }, use) => {
      const { service, stop } = await startReferenceService('account', liveSeed);
      try {
        await use(service);
      } finally {
        stop();
      }
    },
    { scope: 'worker', timeout: 90_000 },
  ],
  baseURL: async ({ liveService }, use) => {
    await use(liveService.url);
  },
  live: async ({ page, liveService }, use) => {
    await forwardToService(page, liveService.url);
    await use(liveService);
  },
});

export { expect };
