import type { FastifyInstance, FastifyPluginAsync, FastifyRequest, FastifySchema } from 'fastify';
import type { ZodTypeProvider } from 'fastify-type-provider-zod';
import { z } from 'zod';
import type { AppContext } from './context.ts';
import { DomainError } from './errors.ts';
import { tokenHash } from './security.ts';

/** Who is calling: all a handler knows of the signed-in user (never the row with its password hash). */
export interface Principal {
  userId: string;
  /** `session` or `impersonation`. */
  tokenKind: string;
  tokenExpiresAt: string;
}

declare module 'fastify' {
  interface FastifyRequest {
    principal: Principal | null;
  }
  interface FastifyContextConfig {
    /** Answered without a session token. */
    public?: boolean;
  }
}

/** The options every routes plugin receives. */
export interface RoutesOptions {
  app: AppContext;
}

export type RoutesPlugin = FastifyPluginAsync<RoutesOptions>;

export interface Ctx<B, Q, P> {
  req: FastifyRequest;
  body: B;
  query: Q;
  params: P;
  principal: Principal;
}

type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

interface RouteSpec<B extends z.ZodType, Q extends z.ZodType, P extends z.ZodType, R extends z.ZodType> {
  public?: boolean;
  body?: B;
  query?: Q;
  params?: P;
  /** The shape of `data` in the answer; the answer is checked against it before it leaves. Every route declares one. */
  response: R;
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

export function principalForToken(app: AppContext, token: unknown): Principal | null {
  if (typeof token !== 'string' || token.length === 0 || token.length > 512) return null;
  return app.repos.tokens.findLive(tokenHash(token), new Date().toISOString()) ?? null;
}

/**
 * Every `/api` route: a session token unless the route is public, and a missing body read
 * as `{}` so that a bodiless POST is judged by its schema's own messages.
 */
export function apiScope(fastify: FastifyInstance, app: AppContext): void {
  fastify.decorateRequest('principal', null);
  fastify.addHook('onRequest', async (req) => {
    if (req.routeOptions.config.public) return;
    req.principal = principalForToken(app, bearerToken(req));
    if (!req.principal) throw new DomainError('unauthorized', 'Unauthorized: missing, invalid or expired token');
  });
  fastify.addHook('preValidation', async (req) => {
    req.body ??= {};
  });
}

const WHERE: Record<string, string> = { body: 'body', querystring: 'query', params: 'path' };

/** The text of a schema failure: which part of the request and which fields, at most five. */
export function describeValidation(
  context: string | undefined,
  issues: Array<{ instancePath?: string; message?: string }>,
): string {
  const where = WHERE[context ?? ''] ?? context ?? 'request';
  const parts = issues.slice(0, 5).map((issue) => {
    const field = (issue.instancePath ?? '').split('/').filter(Boolean).join('.') || where;
    return `${field}: ${issue.message ?? 'is invalid'}`;
  });
  return `Invalid ${where}: ${parts.join('; ')}`;
}

/** One API route: validated input, the principal, and the `{ code: 200, data }` envelope. */
export function route<B extends z.ZodType, Q extends z.ZodType, P extends z.ZodType, R extends z.ZodType = z.ZodType>(
  fastify: FastifyInstance,
  method: Method,
  url: string,
  spec: RouteSpec<B, Q, P, R>,
  handler: (ctx: Ctx<z.output<B>, z.output<Q>, z.output<P>>) => NoInfer<z.input<R>> | Promise<NoInfer<z.input<R>>>,
): void {
  const schema: FastifySchema = {
    ...(spec.body ? { body: spec.body } : {}),
    ...(spec.query ? { querystring: spec.query } : {}),
    ...(spec.params ? { params: spec.params } : {}),
    response: { 200: z.strictObject({ code: z.literal(200), data: spec.response }) },
  };
  fastify.withTypeProvider<ZodTypeProvider>().route({
    method,
    url,
    config: { public: spec.public === true },
    schema,
    handler: async (req, reply) => {
      const data = await handler({
        req,
        body: req.body as z.output<B>,
        query: req.query as z.output<Q>,
        params: req.params as z.output<P>,
        principal: req.principal as Principal,
      });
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
