import { z } from 'zod';
import {
  LOCALES,
  getUser,
  isValidTimeZone,
  issueToken,
  passwordField,
  profile,
  revokeSessions,
} from '../domain/accounts.ts';
import { route, type RoutesPlugin } from '../http.ts';
import { DomainError } from '../errors.ts';
import { hashPassword, verifyPassword } from '../security.ts';
import { profileSchema } from './schemas.ts';

export const userRoutes: RoutesPlugin = async (fastify, { app }) => {
  const users = app.repos.users;
  route(fastify, 'GET', '/me', { response: profileSchema }, ({ principal }) =>
    profile(getUser(app, principal.userId)!),
  );

  route(
    fastify,
    'PUT',
    '/me/profile',
    {
      response: profileSchema,
      body: z.object({
        username: z.string().trim().min(1, 'is required').max(64, 'must have at most 64 characters'),
        timeZone: z.string().trim().refine(isValidTimeZone, 'is not a known IANA time zone'),
        locale: z.enum(LOCALES),
      }),
    },
    ({ body, principal }) => {
      users.updateProfile(principal.userId, body);
      return profile(getUser(app, principal.userId)!);
    },
  );

  route(
    fastify,
    'POST',
    '/me/password',
    {
      response: z.strictObject({ access_token: z.string() }),
      body: z.object({ oldPassword: z.string().max(128), newPassword: passwordField }),
    },
    async ({ body, principal }) => {
      if (principal.tokenKind === 'impersonation')
        throw new DomainError('impersonation_forbidden', 'Not allowed during an impersonation session');
      // An account opened by phone has no password yet; its signed-in owner may set one.
      const { password_hash: passwordHash } = getUser(app, principal.userId)!;
      if (passwordHash && !(await verifyPassword(body.oldPassword, passwordHash))) {
        throw new DomainError('wrong_current_password', 'The current password is incorrect');
      }
      const hash = await hashPassword(body.newPassword);
      users.setPasswordHash(principal.userId, hash);
      // Every other session ends; this one continues with a fresh token.
      revokeSessions(app, principal.userId);
      return { access_token: issueToken(app, principal.userId) };
    },
  );

  route(
    fastify,
    'POST',
    '/me/official-onboarding/skip',
    { response: z.strictObject({ _id: z.string(), officialOnboardingSkipped: z.boolean() }) },
    ({ principal }) => {
      users.skipOfficialOnboarding(principal.userId);
      return { _id: principal.userId, officialOnboardingSkipped: true };
    },
  );
};
