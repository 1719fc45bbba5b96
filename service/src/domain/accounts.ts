import { z } from 'zod';
import type { AppContext } from '../context.ts';
import { DomainError } from '../errors.ts';
import { newId, newToken, safeEqualHex, tokenHash, randomDigits } from '../security.ts';

export const LOCALES = ['en', 'zh-CN', 'ja', 'ko'] as const;

export interface UserRow {
  id: string;
  email: string | null;
  phone: string | null;
  username: string;
  password_hash: string | null;
  role: string;
  time_zone: string;
  locale: string;
  official_onboarding_skipped: number;
  created_at: string;
}

export const emailField = z
  .string()
  .max(254, 'is too long')
  .transform((s) => s.trim().toLowerCase())
  .refine((s) => /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(s), 'is not a valid e-mail address');

export const phoneField = z
  .string()
  .max(32, 'is too long')
  .transform((s) => s.trim())
  .refine((s) => /^1[3-9]\d{9}$/.test(s), 'must be an 11-digit mainland China mobile number');

export const codeField = z
  .string()
  .trim()
  .regex(/^\d{4,6}$/, 'must be 4 to 6 digits');

export const passwordField = z.string().min(6, 'must have at least 6 characters').max(128, 'must have at most 128 characters');

export function isValidTimeZone(zone: string): boolean {
  if (zone.length === 0 || zone.length > 64) return false;
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

export function normalizeLocale(value: unknown): string {
  if (typeof value !== 'string') return 'en';
  const lower = value.trim().toLowerCase();
  if (lower.startsWith('zh')) return 'zh-CN';
  if (lower.startsWith('ja')) return 'ja';
  if (lower.startsWith('ko')) return 'ko';
  return 'en';
}

/** Language and zone for a new account, from the request headers the client always sends. */
export function requestPreferences(app: AppContext, headers: Record<string, unknown>): { locale: string; timeZone: string } {
  const lang = typeof headers['x-lang'] === 'string' ? headers['x-lang'] : headers['accept-language'];
  const zone = typeof headers['x-time-zone'] === 'string' ? headers['x-time-zone'].trim() : '';
  return {
    locale: typeof lang === 'string' ? normalizeLocale(lang.split(',')[0]) : app.settings.defaultLocale,
    timeZone: isValidTimeZone(zone) ? zone : app.settings.defaultTimezone,
  };
}

export function publicUser(user: Pick<UserRow, 'id' | 'email' | 'phone' | 'username' | 'role' | 'time_zone' | 'locale'>) {
  return {
    id: user.id,
    _id: user.id,
    email: user.email ?? undefined,
    phone: user.phone ?? undefined,
    username: user.username,
    role: user.role,
    timeZone: user.time_zone,
    locale: user.locale,
  };
}

export function profile(user: UserRow) {
  return { ...publicUser(user), officialOnboardingSkipped: user.official_onboarding_skipped === 1 };
}

export function getUser(app: AppContext, id: string): UserRow | undefined {
  return app.db.prepare('SELECT * FROM users WHERE id = ?').get(id) as UserRow | undefined;
}

export function findUserByEmail(app: AppContext, email: string): UserRow | undefined {
  return app.db.prepare('SELECT * FROM users WHERE email = ?').get(email) as UserRow | undefined;
}

export function findUserByPhone(app: AppContext, phone: string): UserRow | undefined {
  return app.db.prepare('SELECT * FROM users WHERE phone = ?').get(phone) as UserRow | undefined;
}

export function createUser(
  app: AppContext,
  fields: { email?: string | null; phone?: string | null; username: string; passwordHash?: string | null; locale: string; timeZone: string; role?: string },
): UserRow {
  const id = newId();
  app.db
    .prepare(
      `INSERT INTO users (id, email, phone, username, password_hash, role, time_zone, locale, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    )
    .run(
      id,
      fields.email ?? null,
      fields.phone ?? null,
      fields.username,
      fields.passwordHash ?? null,
      fields.role ?? 'user',
      fields.timeZone,
      fields.locale,
      new Date().toISOString(),
    );
  return getUser(app, id) as UserRow;
}

export function issueToken(app: AppContext, userId: string, kind: 'session' | 'impersonation' = 'session'): string {
  const token = newToken();
  const now = Date.now();
  const ttlMs =
    kind === 'impersonation' ? 2 * 3600_000 : app.settings.tokenTtlHours * 3600_000;
  app.db
    .prepare('INSERT INTO tokens (hash, user_id, kind, created_at, expires_at) VALUES (?, ?, ?, ?, ?)')
    .run(tokenHash(token), userId, kind, new Date(now).toISOString(), new Date(now + ttlMs).toISOString());
  return token;
}

export function signInAnswer(app: AppContext, user: UserRow, kind: 'session' | 'impersonation' = 'session') {
  return { access_token: issueToken(app, user.id, kind), user: publicUser(user) };
}

/**
 * Ends every session of the account, impersonation sessions included, and their sockets:
 * a password change or reset is how an owner takes the account back, so no session
 * opened before it may stay.
 */
export function revokeSessions(app: AppContext, userId: string, exceptHash?: string): void {
  app.db.prepare('DELETE FROM tokens WHERE user_id = ? AND hash IS NOT ?').run(userId, exceptHash ?? null);
  app.realtime.dropRevoked(userId);
}

// Verification codes -------------------------------------------------------------

export type CodePurpose = 'login' | 'register' | 'reset' | 'phone_login' | 'phone_bind' | 'email_bind';

const PURPOSE_TEXT: Record<CodePurpose, string> = {
  login: 'sign-in',
  register: 'registration',
  reset: 'password reset',
  phone_login: 'sign-in',
  phone_bind: 'linking this phone',
  email_bind: 'linking this e-mail',
};

const TOO_MANY_CODES = 'Too many code requests for this address in the last hour: try again later';

/**
 * Refuses a code request sent too soon after the last one or too often within an hour,
 * for the address and for the client that asks.
 */
export function checkCodeRate(app: AppContext, purpose: CodePurpose, target: string, client: string): void {
  const now = Date.now();
  const last = app.db
    .prepare('SELECT created_at FROM codes WHERE purpose = ? AND target = ? ORDER BY id DESC LIMIT 1')
    .get(purpose, target) as { created_at: string } | undefined;
  if (last) {
    const waitMs = Date.parse(last.created_at) + app.settings.codeResendSeconds * 1000 - now;
    if (waitMs > 0) {
      throw new DomainError('code_resend_wait', `Too many code requests: try again in ${Math.ceil(waitMs / 1000)} s`, { seconds: Math.ceil(waitMs / 1000) });
    }
  }
  const hourCount = app.db
    .prepare('SELECT COUNT(*) AS n FROM codes WHERE purpose = ? AND target = ? AND created_at > ?')
    .get(purpose, target, new Date(now - HOUR_MS).toISOString()) as { n: number };
  if (hourCount.n >= app.settings.codeMaxPerHour) throw new DomainError('code_hourly_limit', TOO_MANY_CODES);
  checkClientAllowance(app, 'code', client, app.settings.clientCodeMaxPerHour, HOUR_MS, new DomainError('code_hourly_limit', TOO_MANY_CODES));
}

/**
 * Issues a code and delivers it to the outbox. `deliverTo` is null when nothing may be
 * sent (an unknown address on a flow that must not reveal whether it exists); the request
 * is then recorded for rate limiting only.
 */
export function issueCode(
  app: AppContext,
  purpose: CodePurpose,
  target: string,
  deliverTo: { channel: 'email' | 'sms'; to: string } | null,
  client: string,
): void {
  checkCodeRate(app, purpose, target, client);
  const channel = deliverTo?.channel ?? 'email';
  const ttlMinutes = channel === 'sms' ? app.settings.smsCodeTtlMinutes : app.settings.emailCodeTtlMinutes;
  const code = randomDigits(6);
  const now = Date.now();
  const expiresAt = new Date(now + ttlMinutes * 60_000).toISOString();
  const tx = app.db.transaction(() => {
    app.db.prepare('UPDATE codes SET consumed = 1 WHERE purpose = ? AND target = ? AND consumed = 0').run(purpose, target);
    app.db
      .prepare('INSERT INTO codes (purpose, target, code_hash, created_at, expires_at, consumed) VALUES (?, ?, ?, ?, ?, ?)')
      .run(purpose, target, app.hasher.hash(purpose, target, code), new Date(now).toISOString(), expiresAt, deliverTo ? 0 : 1);
    recordClientHit(app, 'code', client, HOUR_MS);
  });
  tx();
  if (deliverTo) {
    app.outbox.send({
      channel: deliverTo.channel,
      to: deliverTo.to,
      purpose,
      code,
      expiresAt,
      text: `Your Norvale code for ${PURPOSE_TEXT[purpose]} is ${code}. It is valid for ${ttlMinutes} minutes.`,
    });
  } else {
    app.log(`[outbox] no message for ${purpose} to ${target}: no matching account`);
  }
}

/** Consumes a matching code or fails; wrong guesses count against the code. */
export function consumeCode(app: AppContext, purpose: CodePurpose, target: string, code: string): void {
  const row = app.db
    .prepare(
      `SELECT id, code_hash, attempts FROM codes WHERE purpose = ? AND target = ? AND consumed = 0 AND expires_at > ?
       ORDER BY id DESC LIMIT 1`,
    )
    .get(purpose, target, new Date().toISOString()) as { id: number; code_hash: string; attempts: number } | undefined;
  const failure = new DomainError('invalid_code', 'Invalid or expired verification code');
  if (!row) throw failure;
  if (!safeEqualHex(row.code_hash, app.hasher.hash(purpose, target, code))) {
    const attempts = row.attempts + 1;
    app.db
      .prepare('UPDATE codes SET attempts = ?, consumed = ? WHERE id = ?')
      .run(attempts, attempts >= app.settings.codeMaxAttempts ? 1 : 0, row.id);
    throw failure;
  }
  app.db.prepare('UPDATE codes SET consumed = 1 WHERE id = ?').run(row.id);
}

// Password sign-in throttling ----------------------------------------------------

const FAILURE_WINDOW_MS = 15 * 60_000;

const TOO_MANY_SIGN_INS = 'Too many failed sign-in attempts: try again in 15 minutes';

export interface LoginReservation {
  account: string;
  rowid: number | bigint;
  at: string;
  clientHit: ClientHit;
}

/**
 * Counts a password check against the account and the client before it runs. The check
 * awaits a slow hash, so counting only its failure would let every request that arrives
 * meanwhile through: bursts of parallel guesses would all be checked. Reserving first
 * keeps the number of checked passwords within the limits whatever the concurrency.
 */
export function reserveLoginAttempt(app: AppContext, account: string, client: string): LoginReservation {
  const now = Date.now();
  const since = new Date(now - FAILURE_WINDOW_MS).toISOString();
  const row = app.db
    .prepare('SELECT COUNT(*) AS n FROM login_failures WHERE account = ? AND at > ?')
    .get(account, since) as { n: number };
  if (row.n >= app.settings.loginMaxFailures) throw new DomainError('sign_in_locked', TOO_MANY_SIGN_INS);
  checkClientAllowance(app, 'login', client, app.settings.clientLoginMaxFailures, FAILURE_WINDOW_MS, new DomainError('sign_in_locked', TOO_MANY_SIGN_INS));
  app.db.prepare('DELETE FROM login_failures WHERE at < ?').run(since);
  const at = new Date(now).toISOString();
  const { lastInsertRowid } = app.db.prepare('INSERT INTO login_failures (account, at) VALUES (?, ?)').run(account, at);
  return { account, rowid: lastInsertRowid, at, clientHit: recordClientHit(app, 'login', client, FAILURE_WINDOW_MS) };
}

/** A right password gives its own reservations back; the other attempts keep counting. */
export function releaseLoginAttempt(app: AppContext, reservation: LoginReservation): void {
  app.db
    .prepare('DELETE FROM login_failures WHERE rowid = ? AND account = ? AND at = ?')
    .run(reservation.rowid, reservation.account, reservation.at);
  releaseClientHit(app, reservation.clientHit);
}

export function clearLoginFailures(app: AppContext, account: string): void {
  app.db.prepare('DELETE FROM login_failures WHERE account = ?').run(account);
}

// Per-client limits ---------------------------------------------------------------
//
// Limits per account or address alone let one client lock any number of owners out of
// password sign-in, or send codes to any number of addresses. These count what one
// network address does, beside them, with the same answer. Each check and its record happen in
// one synchronous step, so parallel requests cannot slip past between them.

const HOUR_MS = 3600_000;

export type ClientBucket = 'login' | 'code' | 'register';

export interface ClientHit {
  bucket: ClientBucket;
  client: string;
  rowid: number | bigint;
  at: string;
}

export function checkClientAllowance(app: AppContext, bucket: ClientBucket, client: string, limit: number, windowMs: number, refusal: DomainError): void {
  const since = new Date(Date.now() - windowMs).toISOString();
  const row = app.db
    .prepare('SELECT COUNT(*) AS n FROM client_hits WHERE bucket = ? AND client = ? AND at > ?')
    .get(bucket, client, since) as { n: number };
  if (row.n >= limit) throw refusal;
}

export function recordClientHit(app: AppContext, bucket: ClientBucket, client: string, windowMs: number): ClientHit {
  const now = Date.now();
  app.db.prepare('DELETE FROM client_hits WHERE bucket = ? AND at < ?').run(bucket, new Date(now - windowMs).toISOString());
  const at = new Date(now).toISOString();
  const { lastInsertRowid } = app.db.prepare('INSERT INTO client_hits (bucket, client, at) VALUES (?, ?, ?)').run(bucket, client, at);
  return { bucket, client, rowid: lastInsertRowid, at };
}

export function releaseClientHit(app: AppContext, hit: ClientHit): void {
  app.db.prepare('DELETE FROM client_hits WHERE rowid = ? AND bucket = ? AND client = ? AND at = ?').run(hit.rowid, hit.bucket, hit.client, hit.at);
}

/** Reserves one account creation for the client; a registration that fails gives it back. */
export function reserveRegistration(app: AppContext, client: string): ClientHit {
  checkClientAllowance(
    app,
    'register',
    client,
    app.settings.clientRegisterMaxPerHour,
    HOUR_MS,
    new DomainError('registration_limit', 'Too many accounts registered from this address in the last hour: try again later'),
  );
  return recordClientHit(app, 'register', client, HOUR_MS);
}

// Impersonation ------------------------------------------------------------------

export function createImpersonationCode(app: AppContext, userId: string): { code: string; expiresAt: string } {
  const code = newToken();
  const now = Date.now();
  const expiresAt = new Date(now + app.settings.impersonationTtlMinutes * 60_000).toISOString();
  app.db
    .prepare('INSERT INTO impersonation_codes (hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)')
    .run(tokenHash(code), userId, new Date(now).toISOString(), expiresAt);
  return { code, expiresAt };
}

export function exchangeImpersonationCode(app: AppContext, code: string): UserRow {
  const hash = tokenHash(code);
  const now = new Date().toISOString();
  const result = app.db
    .prepare('UPDATE impersonation_codes SET used_at = ? WHERE hash = ? AND used_at IS NULL AND expires_at > ?')
    .run(now, hash, now);
  if (result.changes !== 1) throw new DomainError('link_invalid', 'This link is invalid or expired');
  const row = app.db.prepare('SELECT user_id FROM impersonation_codes WHERE hash = ?').get(hash) as { user_id: string };
  const user = getUser(app, row.user_id);
  if (!user) throw new DomainError('link_invalid', 'This link is invalid or expired');
  return user;
}
