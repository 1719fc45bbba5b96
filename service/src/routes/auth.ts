import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import type { AppContext } from '../context.ts';
import {
  clearLoginFailures,
  codeField,
  consumeCode,
  createUser,
  emailField,
  exchangeImpersonationCode,
  findUserByEmail,
  findUserByPhone,
  getUser,
  issueCode,
  passwordField,
  phoneField,
  releaseClientHit,
  releaseLoginAttempt,
  requestPreferences,
  reserveLoginAttempt,
  reserveRegistration,
  revokeSessions,
  signInAnswer,
} from '../domain/accounts.ts';
import { verifyGoogleIdToken } from '../domain/google.ts';
import { ApiFailure, badRequest, clientAddress, route } from '../http.ts';
import { hashPassword, verifyPassword } from '../security.ts';

const open = { auth: false } as const;

function defaultUsername(email: string): string {
  const local = email.split('@')[0] ?? '';
  return local.slice(0, 64) || email.slice(0, 64);
}

export function authRoutes(fastify: FastifyInstance, app: AppContext): void {
  route(fastify, app, 'POST', '/api/auth/login', { ...open, body: z.object({ account: z.string().max(254), password: z.string().max(128) }) }, async ({ body, req }) => {
    const account = body.account.trim().toLowerCase();
    if (account === '' || body.password === '') throw badRequest('Invalid body: account and password are required');
    const reservation = reserveLoginAttempt(app, account, clientAddress(req));
    const user = /^1[3-9]\d{9}$/.test(account) ? findUserByPhone(app, account) : findUserByEmail(app, account);
    const ok = user ? await verifyPassword(body.password, user.password_hash) : false;
    if (!user || !ok) throw new ApiFailure(401, 'Incorrect e-mail or password');
    releaseLoginAttempt(app, reservation);
    return signInAnswer(app, user);
  });

  route(fastify, app, 'POST', '/api/auth/login/send-code', { ...open, body: z.object({ email: emailField }) }, ({ body, req }) => {
    const user = findUserByEmail(app, body.email);
    issueCode(app, 'login', body.email, user ? { channel: 'email', to: body.email } : null, clientAddress(req));
    return { sent: true };
  });

  route(fastify, app, 'POST', '/api/auth/login/otp', { ...open, body: z.object({ email: emailField, code: codeField }) }, ({ body }) => {
    consumeCode(app, 'login', body.email, body.code);
    const user = findUserByEmail(app, body.email);
    if (!user) throw badRequest('Invalid or expired verification code');
    return signInAnswer(app, user);
  });

  route(fastify, app, 'POST', '/api/auth/phone/send-code', { ...open, body: z.object({ phone: phoneField }) }, ({ body, req }) => {
    issueCode(app, 'phone_login', body.phone, { channel: 'sms', to: body.phone }, clientAddress(req));
    return { sent: true };
  });

  route(fastify, app, 'POST', '/api/auth/phone/login', { ...open, body: z.object({ phone: phoneField, code: codeField }) }, ({ body, req }) => {
    consumeCode(app, 'phone_login', body.phone, body.code);
    let user = findUserByPhone(app, body.phone);
    if (!user) {
      // A mainland number that is not registered yet opens a new account.
      const prefs = requestPreferences(app, req.headers);
      user = createUser(app, { phone: body.phone, username: `用户${body.phone.slice(-4)}`, locale: prefs.locale, timeZone: prefs.timeZone });
    }
    return signInAnswer(app, user);
  });

  route(fastify, app, 'POST', '/api/auth/google', { ...open, body: z.object({ idToken: z.string().min(1).max(8192) }) }, ({ body, req }) => {
    if (!app.settings.googleClientId) {
      throw badRequest('Google sign-in is not available: this service has no Google client ID configured');
    }
    const claims = verifyGoogleIdToken(app, body.idToken);
    let user = findUserByEmail(app, claims.email);
    if (!user) {
      const prefs = requestPreferences(app, req.headers);
      user = createUser(app, { email: claims.email, username: claims.name || defaultUsername(claims.email), locale: prefs.locale, timeZone: prefs.timeZone });
    }
    return signInAnswer(app, user);
  });

  route(fastify, app, 'POST', '/api/auth/register/send-code', { ...open, body: z.object({ email: emailField }) }, ({ body, req }) => {
    if (findUserByEmail(app, body.email)) throw new ApiFailure(409, 'This e-mail is already registered');
    issueCode(app, 'register', body.email, { channel: 'email', to: body.email }, clientAddress(req));
    return { sent: true };
  });

  route(
    fastify,
    app,
    'POST',
    '/api/auth/register',
    {
      ...open,
      body: z.object({
        email: emailField,
        code: codeField,
        password: passwordField,
        confirmPassword: z.string().max(128),
        acceptTerms: z.literal(true, { message: 'the terms must be accepted' }),
      }),
    },
    async ({ body, req }) => {
      if (body.password !== body.confirmPassword) throw badRequest('Invalid body: confirmPassword does not match password');
      if (findUserByEmail(app, body.email)) throw new ApiFailure(409, 'This e-mail is already registered');
      // Reserved before the code is spent, so that a refused client keeps its code.
      const reservation = reserveRegistration(app, clientAddress(req));
      try {
        consumeCode(app, 'register', body.email, body.code);
        const passwordHash = await hashPassword(body.password);
        if (findUserByEmail(app, body.email)) throw new ApiFailure(409, 'This e-mail is already registered');
        const prefs = requestPreferences(app, req.headers);
        const user = createUser(app, { email: body.email, username: defaultUsername(body.email), passwordHash, locale: prefs.locale, timeZone: prefs.timeZone });
        return signInAnswer(app, user);
      } catch (error) {
        releaseClientHit(app, reservation);
        throw error;
      }
    },
  );

  route(fastify, app, 'POST', '/api/auth/password-reset/send-code', { ...open, body: z.object({ email: emailField }) }, ({ body, req }) => {
    // The same answer whether or not the address is registered.
    const user = findUserByEmail(app, body.email);
    issueCode(app, 'reset', body.email, user ? { channel: 'email', to: body.email } : null, clientAddress(req));
    return { sent: true };
  });

  route(
    fastify,
    app,
    'POST',
    '/api/auth/password-reset/confirm',
    { ...open, body: z.object({ email: emailField, code: codeField, newPassword: passwordField }) },
    async ({ body }) => {
      consumeCode(app, 'reset', body.email, body.code);
      const user = findUserByEmail(app, body.email);
      if (!user) throw badRequest('Invalid or expired verification code');
      const hash = await hashPassword(body.newPassword);
      app.db.prepare('UPDATE users SET password_hash = ? WHERE id = ?').run(hash, user.id);
      // Whoever held the old password must not keep a session.
      revokeSessions(app, user.id);
      clearLoginFailures(app, body.email);
      return { reset: true };
    },
  );

  route(fastify, app, 'POST', '/api/auth/impersonate/exchange', { ...open, body: z.object({ code: z.string().trim().min(1).max(256) }) }, ({ body }) => {
    const user = exchangeImpersonationCode(app, body.code);
    return signInAnswer(app, user, 'impersonation');
  });

  // Bindings (signed in) -----------------------------------------------------------

  const notDuringImpersonation = (kind: string) => {
    if (kind === 'impersonation') throw new ApiFailure(403, 'Not allowed during an impersonation session');
  };

  route(fastify, app, 'POST', '/api/auth/phone/bind/send-code', { body: z.object({ phone: phoneField }) }, ({ body, user, req }) => {
    notDuringImpersonation(user.tokenKind);
    const owner = findUserByPhone(app, body.phone);
    if (owner && owner.id !== user.id) throw new ApiFailure(409, 'This phone number is already linked to another account');
    issueCode(app, 'phone_bind', `${user.id}:${body.phone}`, { channel: 'sms', to: body.phone }, clientAddress(req));
    return { sent: true };
  });

  route(fastify, app, 'POST', '/api/auth/phone/bind', { body: z.object({ phone: phoneField, code: codeField }) }, ({ body, user }) => {
    notDuringImpersonation(user.tokenKind);
    consumeCode(app, 'phone_bind', `${user.id}:${body.phone}`, body.code);
    const owner = findUserByPhone(app, body.phone);
    if (owner && owner.id !== user.id) throw new ApiFailure(409, 'This phone number is already linked to another account');
    app.db.prepare('UPDATE users SET phone = ? WHERE id = ?').run(body.phone, user.id);
    return signInAnswer(app, getUser(app, user.id)!);
  });

  route(fastify, app, 'POST', '/api/auth/email/bind/send-code', { body: z.object({ email: emailField }) }, ({ body, user, req }) => {
    notDuringImpersonation(user.tokenKind);
    const owner = findUserByEmail(app, body.email);
    if (owner && owner.id !== user.id) throw new ApiFailure(409, 'This e-mail is already registered');
    issueCode(app, 'email_bind', `${user.id}:${body.email}`, { channel: 'email', to: body.email }, clientAddress(req));
    return { sent: true };
  });

  route(fastify, app, 'POST', '/api/auth/email/bind', { body: z.object({ email: emailField, code: codeField }) }, ({ body, user }) => {
    notDuringImpersonation(user.tokenKind);
    consumeCode(app, 'email_bind', `${user.id}:${body.email}`, body.code);
    const owner = findUserByEmail(app, body.email);
    if (owner && owner.id !== user.id) throw new ApiFailure(409, 'This e-mail is already registered');
    app.db.prepare('UPDATE users SET email = ? WHERE id = ?').run(body.email, user.id);
    return signInAnswer(app, getUser(app, user.id)!);
  });
}
