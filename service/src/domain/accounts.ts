import { z } from 'zod';
import type { AppContext } from '../context.ts';
import { DomainError } from '../errors.ts';
import type { Reserved } from '../repositories/attempts.ts';
import type { UserRow } from '../repositories/users.ts';
import { newId, newToken, safeEqualHex, tokenHash, randomDigits } from '../security.ts';

export type { UserRow };

export const LOCALES = ['en', 'zh-CN', 'ja', 'ko'] as const;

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

export const passwordField = z
  .string()
  .min(6, 'must have at least 6 characters')
  .max(128, 'must have at most 128 characters');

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
export function requestPreferences(
  app: AppContext,
  headers: Record<string, unknown>,
): { locale: string; timeZone: string } {
  const lang = typeof headers['x-lang'] === 'string' ? headers['x-lang'] : headers['accept-language'];
  const zone = typeof headers['x-time-zone'] === 'string' ? headers['x-time-zone'].trim() : '';
  return {
    locale: typeof lang === 'string' ? normalizeLocale(lang.split(',')[0]) : app.settings.defaultLocale,
    timeZone: isValidTimeZone(zone) ? zone : app.settings.defaultTimezone,
  };
}

export function publicUser(
  user: Pick<UserRow, 'id' | 'email' | 'phone' | 'username' | 'role' | 'time_zone' | 'locale'>,
) {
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
  return app.repos.users.find(id);
}

export function findUserByEmail(app: AppContext, email: string): UserRow | undefined {
  return app.repos.users.findByEmail(email);
}

export function findUserByPhone(app: AppContext, phone: string): UserRow | undefined {
  return app.repos.users.findByPhone(phone);
}

export function createUser(
  app: AppContext,
  fields: {
    email?: string | null;
    phone?: string | null;
    username: string;
    passwordHash?: string | null;
    locale: string;
    timeZone: string;
    role?: string;
  },
): UserRow {
  const id = newId();
  app.repos.users.insert({
    id,
    email: fields.email ?? null,
    phone: fields.phone ?? null,
    username: fields.username,
    password_hash: fields.passwordHash ?? null,
    role: fields.role ?? 'user',
    time_zone: fields.timeZone,
    locale: fields.locale,
    created_at: new Date().toISOString(),
  });
  return getUser(app, id) as UserRow;
}

export function issueToken(app: AppContext, userId: string, kind: 'session' | 'impersonation' = 'session'): string {
  const token = newToken();
  const now = Date.now();
  const ttlMs = kind === 'impersonation' ? 2 * 3600_000 : app.settings.tokenTtlHours * 3600_000;
  app.repos.tokens.insert({
    hash: tokenHash(token),
    userId,
    kind,
    createdAt: new Date(now).toISOString(),
    expiresAt: new Date(now + ttlMs).toISOString(),
  });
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
  app.repos.tokens.removeAllOf(userId, exceptHash);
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
  const codes = app.repos.codes;
  const last = codes.lastCreatedAt(purpose, target);
  if (last) {
    const waitMs = Date.parse(last) + app.settings.codeResendSeconds * 1000 - now;
    if (waitMs > 0) {
      throw new DomainError('code_resend_wait', `Too many code requests: try again in ${Math.ceil(waitMs / 1000)} s`, {
        seconds: Math.ceil(waitMs / 1000),
      });
    }
  }
  if (codes.countSince(purpose, target, new Date(now - HOUR_MS).toISOString()) >= app.settings.codeMaxPerHour)
    throw new DomainError('code_hourly_limit', TOO_MANY_CODES);
  checkClientAllowance(
    app,
    'code',
    client,
    app.settings.clientCodeMaxPerHour,
    HOUR_MS,
    new DomainError('code_hourly_limit', TOO_MANY_CODES),
  );
}

/**
 * Registration answers 409 for an address that already has an account: the registration
 * screen's flow is built on it (it shows "already registered" with a way to sign in instead
 * of waiting for a code that never comes). That answer tells which addresses exist, so it is
 * counted against the client's hourly code allowance like a sent code, and refused with the
 * same 429 once the allowance is spent: one client learns no more addresses an hour than it
 * could ask codes for.
 */
export function refuseRegisteredAddress(app: AppContext, email: string, client: string): void {
  if (!findUserByEmail(app, email)) return;
  checkClientAllowance(
    app,
    'code',
    client,
    app.settings.clientCodeMaxPerHour,
    HOUR_MS,
    new DomainError('code_hourly_limit', TOO_MANY_CODES),
  );
  recordClientHit(app, 'code', client, HOUR_MS);
  throw new DomainError('email_taken', 'This e-mail is already registered');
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
    app.repos.codes.replace({
      purpose,
      target,
      codeHash: app.hasher.hash(purpose, target, code),
      createdAt: new Date(now).toISOString(),
      expiresAt,
      consumed: !deliverTo,
    });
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
  const codes = app.repos.codes;
  const row = codes.findLive(purpose, target, new Date().toISOString());
  const failure = new DomainError('invalid_code', 'Invalid or expired verification code');
  if (!row) throw failure;
  if (!safeEqualHex(row.code_hash, app.hasher.hash(purpose, target, code))) {
    const attempts = row.attempts + 1;
    codes.recordWrongGuess(row.id, attempts, attempts >= app.settings.codeMaxAttempts);
    throw failure;
  }
  codes.consume(row.id);
}

// Password sign-in throttling ----------------------------------------------------

const FAILURE_WINDOW_MS = 15 * 60_000;

const TOO_MANY_SIGN_INS = 'Too many failed sign-in attempts: try again in 15 minutes';

export interface LoginReservation extends Reserved {
  account: string;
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
  const failures = app.repos.loginFailures;
  if (failures.countSince(account, since) >= app.settings.loginMaxFailures)
    throw new DomainError('sign_in_locked', TOO_MANY_SIGN_INS);
  checkClientAllowance(
    app,
    'login',
    client,
    app.settings.clientLoginMaxFailures,
    FAILURE_WINDOW_MS,
    new DomainError('sign_in_locked', TOO_MANY_SIGN_INS),
  );
  failures.pruneBefore(since);
  const reserved = failures.add(account, new Date(now).toISOString());
  return { account, ...reserved, clientHit: recordClientHit(app, 'login', client, FAILURE_WINDOW_MS) };
}

/** A right password gives its own reservations back; the other attempts keep counting. */
export function releaseLoginAttempt(app: AppContext, reservation: LoginReservation): void {
  app.repos.loginFailures.remove(reservation.account, reservation);
  releaseClientHit(app, reservation.clientHit);
}

export function clearLoginFailures(app: AppContext, account: string): void {
  app.repos.loginFailures.clear(account);
}

// Per-client limits ---------------------------------------------------------------
//
// Limits per account or address alone let one client lock any number of owners out of
// password sign-in, or send codes to any number of addresses. These count what one
// network address does, beside them, with the same answer. Each check and its record happen in
// one synchronous step, so parallel requests cannot slip past between them.

const HOUR_MS = 3600_000;

export type ClientBucket = 'login' | 'code' | 'register';

export interface ClientHit extends Reserved {
  bucket: ClientBucket;
  client: string;
}

export function checkClientAllowance(
  app: AppContext,
  bucket: ClientBucket,
  client: string,
  limit: number,
  windowMs: number,
  refusal: DomainError,
): void {
  const since = new Date(Date.now() - windowMs).toISOString();
  if (app.repos.clientHits.countSince(bucket, client, since) >= limit) throw refusal;
}

export function recordClientHit(app: AppContext, bucket: ClientBucket, client: string, windowMs: number): ClientHit {
  const now = Date.now();
  const hits = app.repos.clientHits;
  hits.pruneBefore(bucket, new Date(now - windowMs).toISOString());
  return { bucket, client, ...hits.add(bucket, client, new Date(now).toISOString()) };
}

export function releaseClientHit(app: AppContext, hit: ClientHit): void {
  app.repos.clientHits.remove(hit.bucket, hit.client, hit);
}

/** Reserves one account creation for the client; a registration that fails gives it back. */
export function reserveRegistration(app: AppContext, client: string): ClientHit {
  checkClientAllowance(
    app,
    'register',
    client,
    app.settings.clientRegisterMaxPerHour,
    HOUR_MS,
    new DomainError(
      'registration_limit',
      'Too many accounts registered from this address in the last hour: try again later',
    ),
  );
  return recordClientHit(app, 'register', client, HOUR_MS);
}

// Impersonation ------------------------------------------------------------------

export function createImpersonationCode(app: AppContext, userId: string): { code: string; expiresAt: string } {
  const code = newToken();
  const now = Date.now();
  const expiresAt = new Date(now + app.settings.impersonationTtlMinutes * 60_000).toISOString();
  app.repos.impersonationCodes.insert({
    hash: tokenHash(code),
    userId,
    createdAt: new Date(now).toISOString(),
    expiresAt,
  });
  return { code, expiresAt };
}

export function exchangeImpersonationCode(app: AppContext, code: string): UserRow {
  const userId = app.repos.impersonationCodes.use(tokenHash(code), new Date().toISOString());
  if (userId === undefined) throw new DomainError('link_invalid', 'This link is invalid or expired');
  const user = getUser(app, userId);
  if (!user) throw new DomainError('link_invalid', 'This link is invalid or expired');
  return user;
}
