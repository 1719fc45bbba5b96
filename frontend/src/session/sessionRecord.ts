import { normalizeLocale, resolveTimeZone, type Language } from '@/i18n';

export const SESSION_STORAGE_KEY = 'norvale_auth';

export interface SessionUser {
  id: string;
  email?: string;
  phone?: string;
  username: string;
  role?: string;
  timeZone: string;
  locale: Language;
}

export interface SessionRecord {
  token: string;
  impersonation?: true;
  user: SessionUser;
}

/** The user object as the service sends it in a sign-in answer. */
export interface ServiceUser {
  id?: unknown;
  _id?: unknown;
  email?: unknown;
  phone?: unknown;
  username?: unknown;
  role?: unknown;
  timeZone?: unknown;
  locale?: unknown;
}

/** The answer of every sign-in, registration, binding and impersonation endpoint. */
export interface SignInAnswer {
  access_token: string;
  user: ServiceUser;
}

function text(value: unknown): string | undefined {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return undefined;
}

function nonEmpty(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

export function normalizeUser(raw: ServiceUser | SessionUser): SessionUser {
  const source = raw as ServiceUser;
  const user: SessionUser = {
    id: text(source.id) ?? text(source._id) ?? '',
    username: text(source.username) ?? '',
    timeZone: resolveTimeZone(source.timeZone),
    locale: normalizeLocale(source.locale),
  };
  const email = text(source.email);
  const phone = text(source.phone);
  const role = text(source.role);
  if (email !== undefined) user.email = email;
  if (phone !== undefined) user.phone = phone;
  if (role !== undefined) user.role = role;
  return user;
}

export function buildRecord(token: string, user: SessionUser, impersonation: boolean): SessionRecord {
  return impersonation ? { token, impersonation: true, user } : { token, user };
}

/** A stored record, or null when it is missing, unparsable or incomplete. */
export function parseSessionRecord(stored: string | null | undefined): SessionRecord | null {
  if (typeof stored !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return null;
  }
  if (!value || typeof value !== 'object') return null;
  const { token, user, impersonation } = value as { token?: unknown; user?: unknown; impersonation?: unknown };
  if (!nonEmpty(token) || !user || typeof user !== 'object') return null;
  const u = user as Record<string, unknown>;
  if (!nonEmpty(u.id) || !nonEmpty(u.username)) return null;
  if (!nonEmpty(u.email) && !nonEmpty(u.phone)) return null;
  return buildRecord(token, normalizeUser(u as ServiceUser), impersonation === true);
}

export function readLocalRecordText(): string | null {
  try {
    return window.localStorage.getItem(SESSION_STORAGE_KEY);
  } catch {
    return null;
  }
}

export function writeLocalRecordText(recordText: string): void {
  try {
    window.localStorage.setItem(SESSION_STORAGE_KEY, recordText);
  } catch {
    // Without storage the session lives in memory for this page.
  }
}

export function removeLocalRecord(): void {
  try {
    window.localStorage.removeItem(SESSION_STORAGE_KEY);
  } catch {
    // nothing stored that could outlive the page
  }
}
