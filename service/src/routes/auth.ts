import { z } from 'zod';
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
  refuseRegisteredAddress,
  releaseClientHit,
  releaseLoginAttempt,
  requestPreferences,
  reserveLoginAttempt,
  reserveRegistration,
  revokeSessions,
  signInAnswer,
} from '../domain/accounts.ts';
import { verifyGoogleIdToken } from '../domain/google.ts';
import { clientAddress, route, type RoutesPlugin } from '../http.ts';
import { DomainError, badRequest } from '../errors.ts';
import { hashPassword, verifyPassword } from '../security.ts';
import { sentSchema, signInSchema } from './schemas.ts';

const open = { public: true } as const;
const signedIn = { response: signInSchema };
const sent = { response: sentSchema };

function defaultUsername(email: string): string {
  const local = email.split('@')[0] ?? '';
  return local.slice(0, 64) || email.slice(0, 64);
}

export const authRoutes: RoutesPlugin = async (fastify, { app }) => {
  const users = app.repos.users;
  route(
    fastify,
    'POST',
    '/login',
    { ...open, ...signedIn, body: z.object({ account: z.string().max(254), password: z.string().max(128) }) },
    async ({ body, req }) => {
      const account = body.account.trim().toLowerCase();
      if (account === '' || body.password === '') throw badRequest('Invalid body: account and password are required');
      const reservation = reserveLoginAttempt(app, account, clientAddress(req));
      const user = /^1[3-9]\d{9}$/.test(account) ? findUserByPhone(app, account) : findUserByEmail(app, account);
      // Always one password check: without an account it runs against a dummy hash.
      const ok = await verifyPassword(body.password, user?.password_hash ?? null);
      if (!user || !ok) throw new DomainError('wrong_credentials', 'Incorrect e-mail or password');
      releaseLoginAttempt(app, reservation);
      return signInAnswer(app, user);
    },
  );

  route(
    fastify,
    'POST',
    '/login/send-code',
    { ...open, ...sent, body: z.object({ email: emailField }) },
    ({ body, req }) => {
      const user = findUserByEmail(app, body.email);
      issueCode(app, 'login', body.email, user ? { channel: 'email', to: body.email } : null, clientAddress(req));
      return { sent: true };
    },
  );

  route(
    fastify,
    'POST',
    '/login/otp',
    { ...open, ...signedIn, body: z.object({ email: emailField, code: codeField }) },
    ({ body }) => {
      consumeCode(app, 'login', body.email, body.code);
      const user = findUserByEmail(app, body.email);
      if (!user) throw new DomainError('invalid_code', 'Invalid or expired verification code');
      return signInAnswer(app, user);
    },
  );

  route(
    fastify,
    'POST',
    '/phone/send-code',
    { ...open, ...sent, body: z.object({ phone: phoneField }) },
    ({ body, req }) => {
      issueCode(app, 'phone_login', body.phone, { channel: 'sms', to: body.phone }, clientAddress(req));
      return { sent: true };
    },
  );

  route(
    fastify,
    'POST',
    '/phone/login',
    { ...open, ...signedIn, body: z.object({ phone: phoneField, code: codeField }) },
    ({ body, req }) => {
      consumeCode(app, 'phone_login', body.phone, body.code);
      let user = findUserByPhone(app, body.phone);
      if (!user) {
        // A mainland number that is not registered yet opens a new account.
        const prefs = requestPreferences(app, req.headers);
        user = createUser(app, {
          phone: body.phone,
          username: `用户${body.phone.slice(-4)}`,
          locale: prefs.locale,
          timeZone: prefs.timeZone,
        });
      }
      return signInAnswer(app, user);
    },
  );

  route(
    fastify,
    'POST',
    '/google',
    { ...open, ...signedIn, body: z.object({ idToken: z.string().min(1).max(8192) }) },
    ({ body, req }) => {
      if (!app.settings.googleClientId) {
        throw new DomainError(
          'google_not_configured',
          'Google sign-in is not available: this service has no Google client ID configured',
        );
      }
      const claims = verifyGoogleIdToken(app, body.idToken);
      let user = findUserByEmail(app, claims.email);
      if (!user) {
        const prefs = requestPreferences(app, req.headers);
        user = createUser(app, {
          email: claims.email,
          username: claims.name || defaultUsername(claims.email),
          locale: prefs.locale,
          timeZone: prefs.timeZone,
        });
      }
      return signInAnswer(app, user);
    },
  );

  route(
    fastify,
    'POST',
    '/register/send-code',
    { ...open, ...sent, body: z.object({ email: emailField }) },
    ({ body, req }) => {
      refuseRegisteredAddress(app, body.email, clientAddress(req));
      issueCode(app, 'register', body.email, { channel: 'email', to: body.email }, clientAddress(req));
      return { sent: true };
    },
  );

  route(
    fastify,
    'POST',
    '/register',
    {
      ...open,
      ...signedIn,
      body: z.object({
        email: emailField,
        code: codeField,
        password: passwordField,
        confirmPassword: z.string().max(128),
        acceptTerms: z.literal(true, { message: 'the terms must be accepted' }),
      }),
    },
    async ({ body, req }) => {
      if (body.password !== body.confirmPassword)
        throw badRequest('Invalid body: confirmPassword does not match password');
      // A registered address is told only after a valid code (which registration never sends
      // to it): asked before, this would answer without any limit which addresses exist.
      // Reserved before the code is spent, so that a refused client keeps its code.
      const reservation = reserveRegistration(app, clientAddress(req));
      try {
        consumeCode(app, 'register', body.email, body.code);
        const passwordHash = await hashPassword(body.password);
        if (findUserByEmail(app, body.email)) throw new DomainError('email_taken', 'This e-mail is already registered');
        const prefs = requestPreferences(app, req.headers);
        const user = createUser(app, {
          email: body.email,
          username: defaultUsername(body.email),
          passwordHash,
          locale: prefs.locale,
          timeZone: prefs.timeZone,
        });
        return signInAnswer(app, user);
      } catch (error) {
        releaseClientHit(app, reservation);
        throw error;
      }
    },
  );

  route(
    fastify,
    'POST',
    '/password-reset/send-code',
    { ...open, ...sent, body: z.object({ email: emailField }) },
    ({ body, req }) => {
      // The same answer whether or not the address is registered.
      const user = findUserByEmail(app, body.email);
      issueCode(app, 'reset', body.email, user ? { channel: 'email', to: body.email } : null, clientAddress(req));
      return { sent: true };
    },
  );

  route(
    fastify,
    'POST',
    '/password-reset/confirm',
    {
      ...open,
      response: z.strictObject({ reset: z.boolean() }),
      body: z.object({ email: emailField, code: codeField, newPassword: passwordField }),
    },
    async ({ body }) => {
      consumeCode(app, 'reset', body.email, body.code);
      const user = findUserByEmail(app, body.email);
      if (!user) throw new DomainError('invalid_code', 'Invalid or expired verification code');
      const hash = await hashPassword(body.newPassword);
      users.setPasswordHash(user.id, hash);
      // Whoever held the old password must not keep a session.
      revokeSessions(app, user.id);
      clearLoginFailures(app, body.email);
      return { reset: true };
    },
  );

  route(
    fastify,
    'POST',
    '/impersonate/exchange',
    { ...open, ...signedIn, body: z.object({ code: z.string().trim().min(1).max(256) }) },
    ({ body }) => {
      const user = exchangeImpersonationCode(app, body.code);
      return signInAnswer(app, user, 'impersonation');
    },
  );

  // Bindings (signed in) -----------------------------------------------------------

  const notDuringImpersonation = (kind: string) => {
    if (kind === 'impersonation')
      throw new DomainError('impersonation_forbidden', 'Not allowed during an impersonation session');
  };

  route(
    fastify,
    'POST',
    '/phone/bind/send-code',
    { ...sent, body: z.object({ phone: phoneField }) },
    ({ body, principal, req }) => {
      notDuringImpersonation(principal.tokenKind);
      const owner = findUserByPhone(app, body.phone);
      if (owner && owner.id !== principal.userId)
        throw new DomainError('phone_taken', 'This phone number is already linked to another account');
      issueCode(
        app,
        'phone_bind',
        `${principal.userId}:${body.phone}`,
        { channel: 'sms', to: body.phone },
        clientAddress(req),
      );
      return { sent: true };
    },
  );

  route(
    fastify,
    'POST',
    '/phone/bind',
    { ...signedIn, body: z.object({ phone: phoneField, code: codeField }) },
    ({ body, principal }) => {
      notDuringImpersonation(principal.tokenKind);
      consumeCode(app, 'phone_bind', `${principal.userId}:${body.phone}`, body.code);
      const owner = findUserByPhone(app, body.phone);
      if (owner && owner.id !== principal.userId)
        throw new DomainError('phone_taken', 'This phone number is already linked to another account');
      users.setPhone(principal.userId, body.phone);
      return signInAnswer(app, getUser(app, principal.userId)!);
    },
  );

  route(
    fastify,
    'POST',
    '/email/bind/send-code',
    { ...sent, body: z.object({ email: emailField }) },
    ({ body, principal, req }) => {
      notDuringImpersonation(principal.tokenKind);
      const owner = findUserByEmail(app, body.email);
      if (owner && owner.id !== principal.userId)
        throw new DomainError('email_taken', 'This e-mail is already registered');
      issueCode(
        app,
        'email_bind',
        `${principal.userId}:${body.email}`,
        { channel: 'email', to: body.email },
        clientAddress(req),
      );
      return { sent: true };
    },
  );

  route(
    fastify,
    'POST',
    '/email/bind',
    { ...signedIn, body: z.object({ email: emailField, code: codeField }) },
    ({ body, principal }) => {
      notDuringImpersonation(principal.tokenKind);
      consumeCode(app, 'email_bind', `${principal.userId}:${body.email}`, body.code);
      const owner = findUserByEmail(app, body.email);
      if (owner && owner.id !== principal.userId)
        throw new DomainError('email_taken', 'This e-mail is already registered');
      users.setEmail(principal.userId, body.email);
      return signInAnswer(app, getUser(app, principal.userId)!);
    },
  );
};
