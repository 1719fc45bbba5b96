// The update host for tests and local runs: a listener of its own on
// 127.0.0.1 that serves one folder (desktop-latest.json, archives and their
// signatures) under /app/, as the real update host's origin does.
import fs from 'node:fs';
import type { AddressInfo } from 'node:net';
import fastifyStatic from '@fastify/static';
import Fastify from 'fastify';

export interface UpdateHost {
  /** The manifest's address, the value for the shell's update endpoint. */
  manifestUrl: string;
  origin: string;
  close(): Promise<void>;
}

export async function startUpdateHost(dir: string, port: number): Promise<UpdateHost> {
  if (!fs.statSync(dir, { throwIfNoEntry: false })?.isDirectory()) {
    throw new Error(`update host folder not found: ${dir}`);
  }
  const fastify = Fastify({ logger: false });
  // Files only: no listing, no dot files, no index documents.
  await fastify.register(fastifyStatic, { root: dir, prefix: '/app/', index: false, dotfiles: 'deny', list: false });
  await fastify.listen({ host: '127.0.0.1', port });
  const origin = `http://127.0.0.1:${(fastify.server.address() as AddressInfo).port}`;
  return { origin, manifestUrl: `${origin}/app/desktop-latest.json`, close: () => fastify.close() };
}
