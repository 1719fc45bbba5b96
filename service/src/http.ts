import type { FastifyInstance, FastifyReply, FastifyRequest } from 'fastify';
import { z } from 'zod';
import type { AppContext } from './context.ts';
import { tokenHash } from './security.ts';

/** A failure the client is meant to see: HTTP status, envelope code and a readable message. */
export class ApiFailure extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly errorCode?: string,
  ) {
    super(message);
  }
}

export const notFound = (what: string, id: string): ApiFailure => new ApiFailure(404, `${what} not found: ${id}`);
export const badRequest = (message: string): ApiFailure => new ApiFailure(400, message);

export interface SessionUser {
  id: string;
  email: string | null;
  phone: string | null;
  username: string;
  role: string;
  time_zone: string;
  locale: string;
  official_onboarding_skipped: number;
  password_hash: string | null;
  tokenKind: string;
  tokenHash: string;
  tokenExpiresAt: string;
}

export interface Ctx<B, Q, P> {
  req: FastifyRequest;
  body: B;
  query: Q;
  params: P;
  user: SessionUser;
}

type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

interface RouteSpec<B extends z.ZodType, Q extends z.ZodType, P extends z.ZodType> {
  auth?: boolean;
  body?: B;
  query?: Q;
  params?: P;
}

function describeIssues(where: string, error: z.ZodError): string {
  const parts = error.issues.slice(0, 5).map((issue) => {
    const field = issue.path.length > 0 ? issue.path.join('.') : where;
    return `${field}: ${issue.message}`;
  });
  return `Invalid ${where}: ${parts.join('; ')}`;
}

function parse<T extends z.ZodType>(schema: T | undefined, value: unknown, where: string): z.infer<T> {
  if (!schema) return undefined as z.infer<T>;
  const result = schema.safeParse(value);
  if (!result.success) throw badRequest(describeIssues(where, result.error));
  return result.data;
}

export function bearerToken(req: FastifyRequest): string | null {
  const header = req.headers.authorization;
  if (typeof header !== 'string') return null;
  const match = /^Bearer\s+(\S+)\s*$/i.exec(header);
  return match ? match[1] : null;
}

/**
 * The network address a request came from, the key of the per-client limits. No proxy is
 * trusted, so forwarded-for headers are ignored: a client could write any address there.
 */
export function clientAddress(req: FastifyRequest): string {
  return req.ip || req.socket.remoteAddress || 'unknown';
}

export function userForToken(app: AppContext, token: unknown): SessionUser | null {
  if (typeof token !== 'string' || token.length === 0 || token.length > 512) return null;
  const hash = tokenHash(token);
  const row = app.db
    .prepare(
      `SELECT u.*, t.kind AS tokenKind, t.hash AS tokenHash, t.expires_at AS tokenExpiresAt FROM tokens t JOIN users u ON u.id = t.user_id
       WHERE t.hash = ? AND t.expires_at > ?`,
    )
    .get(hash, new Date().toISOString()) as SessionUser | undefined;
  return row ?? null;
}

export function route<B extends z.ZodType, Q extends z.ZodType, P extends z.ZodType>(
  fastify: FastifyInstance,
  app: AppContext,
  method: Method,
  url: string,
  spec: RouteSpec<B, Q, P>,
  handler: (ctx: Ctx<z.infer<B>, z.infer<Q>, z.infer<P>>) => unknown | Promise<unknown>,
): void {
  fastify.route({
    method,
    url,
    handler: async (req: FastifyRequest, reply: FastifyReply) => {
      let user = null as SessionUser | null;
      if (spec.auth !== false) {
        user = userForToken(app, bearerToken(req));
        if (!user) throw new ApiFailure(401, 'Unauthorized: missing, invalid or expired token');
      }
      const params = parse(spec.params, req.params, 'path');
      const query = parse(spec.query, req.query ?? {}, 'query');
      const body = parse(spec.body, req.body ?? {}, 'body');
      const data = await handler({ req, body, query, params, user: user as SessionUser });
      return reply.code(200).send({ code: 200, data: data ?? null });
    },
  });
}

// Shared field schemas.
export const idParam = z.string().trim().min(1).max(128);
export const intQuery = (min: number, max: number) =>
  z
    .string()
    .regex(/^\d{1,9}$/, 'must be a whole number')
    .transform(Number)
    .refine((n) => n >= min && n <= max, `must be between ${min} and ${max}`);

export function sendFailure(reply: FastifyReply, status: number, message: string): FastifyReply {
  return reply.code(status).send({ code: status, message });
}
