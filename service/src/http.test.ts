import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import Fastify from 'fastify';
import { serializerCompiler, validatorCompiler } from 'fastify-type-provider-zod';
import { z } from 'zod';
import { route } from './http.ts';

// The answer check of `route`: what a handler answers must match its declared shape, so a
// field the schema forgot fails here instead of vanishing from (or slipping onto) the wire.
async function serve(answer: unknown) {
  const fastify = Fastify({ logger: false });
  fastify.setValidatorCompiler(validatorCompiler);
  fastify.setSerializerCompiler(serializerCompiler);
  route(
    fastify,
    'GET',
    '/thing',
    {
      public: true,
      response: z.strictObject({ id: z.string(), stages: z.array(z.unknown()), llm: z.unknown().optional() }),
    },
    // The handler's type follows the schema; the cast lets a drifted answer through to the check.
    () => answer as { id: string; stages: unknown[] },
  );
  const reply = await fastify.inject({ method: 'GET', url: '/thing' });
  await fastify.close();
  return { status: reply.statusCode, body: reply.json() as Record<string, unknown> };
}

describe('route answers', () => {
  it('passes a declared answer whole, nested records of the pipeline included', async () => {
    const stages = [{ name: 'judge', verdict: 'wake', scores: { relevance: 0.8 } }];
    const answer = await serve({ id: 'a', stages, llm: { failed: false, reason: 'event' } });
    assert.equal(answer.status, 200);
    assert.deepEqual(answer.body, { code: 200, data: { id: 'a', stages, llm: { failed: false, reason: 'event' } } });
  });

  it('fails an answer that carries a field its schema does not declare, or lacks one it does', async () => {
    for (const drifted of [{ id: 'a', stages: [], passwordHash: 'x' }, { stages: [] }, { id: 7, stages: [] }]) {
      const answer = await serve(drifted);
      assert.equal(answer.status, 500, JSON.stringify(drifted));
      assert.ok(!JSON.stringify(answer.body).includes('passwordHash'));
    }
  });
});
