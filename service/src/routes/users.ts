import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import type { AppContext } from '../context.ts';
import { LOCALES, getUser, isValidTimeZone, issueToken, passwordField, profile, revokeSessions } from '../domain/accounts.ts';
import { ApiFailure, badRequest, route } from '../http.ts';
import { hashPassword, verifyPassword } from '../security.ts';

export function userRoutes(fastify: FastifyInstance, app: AppContext): void {
  route(fastify, app, 'GET', '/api/users/me', {}, ({ user }) => profile(getUser(app, user.id)!));

  route(
    fastify,
    app,
    'PUT',
    '/api/users/me/profile',
    {
      body: z.object({
        username: z.string().trim().min(1, 'is required').max(64, 'must have at most 64 characters'),
        timeZone: z.string().trim().refine(isValidTimeZone, 'is not a known IANA time zone'),
        locale: z.enum(LOCALES),
      }),
    },
    ({ body, user }) => {
      app.db
        .prepare('UPDATE users SET username = ?, time_zone = ?, locale = ? WHERE id = ?')
        .run(body.username, body.timeZone, body.locale, user.id);
      return profile(getUser(app, user.id)!);
    },
  );

  route(
    fastify,
    app,
    'POST',
    '/api/users/me/password',
    { body: z.object({ oldPassword: z.string().max(128), newPassword: passwordField }) },
    async ({ body, user }) => {
      if (user.tokenKind === 'impersonation') throw new ApiFailure(403, 'Not allowed during an impersonation session');
      // An account opened by phone has no password yet; its signed-in owner may set one.
      if (user.password_hash && !(await verifyPassword(body.oldPassword, user.password_hash))) {
        throw badRequest('The current password is incorrect');
      }
      const hash = await hashPassword(body.newPassword);
      app.db.prepare('UPDATE users SET password_hash = ? WHERE id = ?').run(hash, user.id);
      // Every other session ends; this one continues with a fresh token.
      revokeSessions(app, user.id);
      return { access_token: issueToken(app, user.id) };
    },
  );

  route(fastify, app, 'POST', '/api/users/me/official-onboarding/skip', {}, ({ user }) => {
    app.db.prepare('UPDATE users SET official_onboarding_skipped = 1 WHERE id = ?').run(user.id);
    return { _id: user.id, officialOnboardingSkipped: true };
  });
}
