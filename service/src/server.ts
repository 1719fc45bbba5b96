import fs from 'node:fs';
import path from 'node:path';
import type { AddressInfo } from 'node:net';
import cors from '@fastify/cors';
import fastifyStatic from '@fastify/static';
import Fastify, { type FastifyError, type FastifyInstance } from 'fastify';
import { serializerCompiler, validatorCompiler } from 'fastify-type-provider-zod';
import sjson from 'secure-json-parse';
import type { AppContext } from './context.ts';
import { openDatabase, type DB } from './db.ts';
import { pruneExpired } from './repositories/expired.ts';
import { createRepositories } from './repositories/index.ts';
import { DomainError, wantsChinese } from './errors.ts';
import { apiScope, describeValidation, principalForToken } from './http.ts';
import { Outbox } from './outbox.ts';
import { Realtime } from './realtime.ts';
import { appRoutes } from './routes/app.ts';
import { authRoutes } from './routes/auth.ts';
import { deviceRoutes } from './routes/devices.ts';
import { feedItemRoutes, feedbackRoutes, homeFeedRoutes, monitorFeedRoutes } from './routes/feed.ts';
import { monitorRoutes } from './routes/monitors.ts';
import { notificationRoutes } from './routes/notifications.ts';
import { siteRoutes } from './routes/site.ts';
import { userRoutes } from './routes/users.ts';
import { CodeHasher } from './security.ts';
import type { Settings } from './settings.ts';
import { seedIfEmpty } from './domain/seed.ts';
import { Simulator } from './domain/simulator.ts';
import { CreationTicker } from './domain/creation.ts';

export interface RunningService {
  url: string;
  port: number;
  app: AppContext;
  fastify: FastifyInstance;
  simulator: Simulator;
  close(): Promise<void>;
}

const DEV_ORIGINS = ['norvale://localhost', 'http://127.0.0.1:5173', 'http://localhost:5173'];

function allowedOrigins(port: () => number): (origin: string | undefined) => boolean {
  return (origin) => {
    if (!origin) return true;
    const own = [`http://127.0.0.1:${port()}`, `http://localhost:${port()}`];
    return DEV_ORIGINS.includes(origin) || own.includes(origin);
  };
}

function failureFor(
  error: FastifyError | Error,
  bodyLimit: number,
  chinese: boolean,
): { status: number; message: string } {
  if (error instanceof DomainError) return { status: error.status, message: error.localized(chinese) };
  const fastifyError = error as FastifyError;
  if (fastifyError.validation)
    return { status: 400, message: describeValidation(fastifyError.validationContext, fastifyError.validation) };
  if (fastifyError.code === 'FST_ERR_CTP_BODY_TOO_LARGE')
    return { status: 413, message: `Request body too large: more than ${bodyLimit} bytes` };
  const status = fastifyError.statusCode;
  if (typeof status === 'number' && status >= 400 && status < 500) {
    return { status, message: fastifyError.message || 'Bad request' };
  }
  return { status: 500, message: 'Internal error' };
}

export async function startService(settings: Settings): Promise<RunningService> {
  const log = (message: string) => {
    if (!settings.quiet) process.stdout.write(`${new Date().toISOString()} ${message}\n`);
  };
  const db: DB = openDatabase(settings.dataDir);
  const repos = createRepositories(db);
  pruneExpired(repos);
  let listeningPort = settings.port;

  const fastify = Fastify({
    bodyLimit: settings.bodyLimitBytes,
    logger: false,
    // Paths with ids that the client URL-encodes; keep the router's limits roomy but bounded.
    routerOptions: { maxParamLength: 256 },
  });
  fastify.setValidatorCompiler(validatorCompiler);
  fastify.setSerializerCompiler(serializerCompiler);

  const realtime = new Realtime(
    fastify.server,
    allowedOrigins(() => listeningPort),
    (token) => {
      const principal = principalForToken(app, token);
      return principal ? { userId: principal.userId, expiresAt: Date.parse(principal.tokenExpiresAt) } : null;
    },
    log,
  );
  const app: AppContext = {
    settings,
    db,
    repos,
    hasher: new CodeHasher(settings.dataDir),
    outbox: new Outbox(settings.dataDir, log),
    realtime,
    log,
  };

  // An empty JSON body (a PATCH with only a content type) counts as no body; anything
  // else must parse, without prototype-poisoning keys.
  // Only JSON bodies are part of the API; anything else is 415.
  fastify.removeContentTypeParser(['application/json', 'text/plain']);
  fastify.addContentTypeParser('application/json', { parseAs: 'string' }, (_req, body, done) => {
    const text = typeof body === 'string' ? body : body.toString('utf8');
    if (text.trim() === '') {
      done(null, undefined);
      return;
    }
    try {
      done(null, sjson.parse(text, undefined, { protoAction: 'remove', constructorAction: 'remove' }));
    } catch (error) {
      done(new DomainError('invalid_input', `Malformed JSON body: ${(error as Error).message}`), undefined);
    }
  });

  fastify.setErrorHandler((error: FastifyError, req, reply) => {
    const { status, message } = failureFor(error, settings.bodyLimitBytes, wantsChinese(req.headers));
    if (status >= 500) log(`[error] ${req.method} ${req.url}: ${error.stack ?? error.message}`);
    void reply.code(status).send({ code: status, message });
  });

  // Failures are worth a log line when a screen shows an error; successes are not.
  fastify.addHook('onResponse', (req, reply, done) => {
    if (reply.statusCode >= 400) log(`[http] ${req.method} ${req.url.split('?')[0]} → ${reply.statusCode}`);
    done();
  });

  await fastify.register(cors, {
    origin: (origin, callback) => callback(null, allowedOrigins(() => listeningPort)(origin)),
    methods: ['GET', 'POST', 'PUT', 'PATCH', 'DELETE', 'OPTIONS'],
    allowedHeaders: ['Authorization', 'Content-Type', 'Accept', 'Accept-Language', 'x-lang', 'x-time-zone'],
    maxAge: 600,
  });

  const uiIndex = path.join(settings.uiDir, 'index.html');
  const uiBuilt = fs.existsSync(uiIndex);
  if (uiBuilt) {
    await fastify.register(fastifyStatic, { root: settings.uiDir, prefix: '/', wildcard: true, index: ['index.html'] });
  }

  fastify.setNotFoundHandler((req, reply) => {
    const pathname = (req.url.split('?')[0] ?? '/').replace(/\/+$/, '') || '/';
    if (pathname === '/api' || pathname.startsWith('/api/')) {
      return reply.code(404).send({ code: 404, message: `Not found: ${req.method} ${pathname}` });
    }
    const lastSegment = pathname.split('/').pop() ?? '';
    if ((req.method === 'GET' || req.method === 'HEAD') && !lastSegment.includes('.')) {
      if (uiBuilt) return reply.type('text/html; charset=utf-8').sendFile('index.html');
      return reply
        .code(404)
        .type('text/plain; charset=utf-8')
        .send(`The browser UI is not built: ${uiIndex} is missing`);
    }
    return reply.code(404).type('text/plain; charset=utf-8').send(`Not found: ${pathname}`);
  });

  await fastify.register(siteRoutes, { app });

  await fastify.register(
    async (api) => {
      apiScope(api, app);
      await api.register(appRoutes, { prefix: '/app', app });
      await api.register(authRoutes, { prefix: '/auth', app });
      await api.register(userRoutes, { prefix: '/users', app });
      await api.register(deviceRoutes, { prefix: '/devices', app });
      await api.register(monitorRoutes, { prefix: '/monitors', app });
      await api.register(monitorFeedRoutes, { prefix: '/monitors/:id', app });
      await api.register(feedItemRoutes, { prefix: '/feed-items', app });
      await api.register(homeFeedRoutes, { prefix: '/users/me/home-feed', app });
      await api.register(feedbackRoutes, { prefix: '/feedback', app });
      await api.register(notificationRoutes, { prefix: '/notifications', app });
    },
    { prefix: '/api' },
  );

  await seedIfEmpty(app);
  const creation = new CreationTicker(app);
  const simulator = new Simulator(app);

  await fastify.listen({ host: settings.host, port: settings.port });
  listeningPort = (fastify.server.address() as AddressInfo).port;
  const url = `http://${settings.host}:${listeningPort}`;
  creation.start();
  simulator.start();
  log(`Norvale service listening on ${url} (data ${settings.dataDir})`);

  let closed = false;
  return {
    url,
    port: listeningPort,
    app,
    fastify,
    simulator,
    async close() {
      if (closed) return;
      closed = true;
      simulator.stop();
      creation.stop();
      realtime.close();
      await fastify.close();
      db.close();
    },
  };
}
