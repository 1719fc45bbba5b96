// The update host for tests and local runs: a listener of its own on
// 127.0.0.1 that serves one folder (desktop-latest.json, archives and their
// signatures) under /app/, as the real update host's origin does.
//
// Our own handler rather than a static-file plugin: the folder is served as
// it resolves on disk, and the rules are stricter than such plugins offer. A
// name reaches a file only when its real path lies inside the folder (a link
// to /etc/passwd, to ../ or to a folder outside is not there) and it is a
// regular file, checked before it is opened: opening a named pipe waits for a
// writer and holds one of the thread pool's few threads (the same pool that
// hashes passwords) until the service ends. Everything else, a link loop
// included, is simply not there: 404.
import fs from 'node:fs';
import type { FileHandle } from 'node:fs/promises';
import type { AddressInfo } from 'node:net';
import path from 'node:path';
import Fastify from 'fastify';

export interface UpdateHost {
  /** The manifest's address, the value for the shell's update endpoint. */
  manifestUrl: string;
  origin: string;
  close(): Promise<void>;
}

const CONTENT_TYPES: Record<string, string> = {
  '.json': 'application/json; charset=utf-8',
  '.gz': 'application/gzip',
  '.zst': 'application/zstd',
  '.minisig': 'text/plain; charset=utf-8',
};

interface Servable {
  handle: FileHandle;
  size: number;
  type: string;
}

/** The regular file that `name` (the path under /app/) names inside `root`, opened; null when there is none. */
async function openServable(root: string, name: string): Promise<Servable | null> {
  const parts = name.split('/');
  // No dot files (nor "." and ".."), no empty parts, no NUL.
  if (parts.some((part) => part === '' || part.startsWith('.') || part.includes('\0'))) return null;
  let real: string;
  try {
    real = await fs.promises.realpath(path.join(root, ...parts));
  } catch {
    return null; // missing, or a link loop (ELOOP)
  }
  const relative = path.relative(root, real);
  if (relative === '' || relative.startsWith('..') || path.isAbsolute(relative)) return null;
  if (relative.split(path.sep).some((part) => part.startsWith('.'))) return null;
  const found = await fs.promises.stat(real).catch(() => null);
  if (!found?.isFile()) return null;
  let handle: FileHandle;
  try {
    // O_NONBLOCK: should the name become a pipe between the check and the open, the open does not wait.
    handle = await fs.promises.open(real, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK);
  } catch {
    return null;
  }
  const opened = await handle.stat().catch(() => null);
  if (!opened?.isFile() || opened.ino !== found.ino || opened.dev !== found.dev) {
    await handle.close();
    return null;
  }
  return { handle, size: opened.size, type: CONTENT_TYPES[path.extname(real)] ?? 'application/octet-stream' };
}

export async function startUpdateHost(dir: string, port: number): Promise<UpdateHost> {
  if (!fs.statSync(dir, { throwIfNoEntry: false })?.isDirectory()) {
    throw new Error(`update host folder not found: ${dir}`);
  }
  const root = fs.realpathSync(dir);
  const fastify = Fastify({ logger: false });
  // Files only: no listing, no dot files, no index documents.
  fastify.get('/app/*', async (req, reply) => {
    const file = await openServable(root, (req.params as { '*': string })['*']);
    if (!file) return reply.code(404).type('text/plain; charset=utf-8').send('Not Found');
    return reply
      .type(file.type)
      .header('content-length', file.size)
      .header('cache-control', 'no-cache')
      .send(file.handle.createReadStream());
  });
  await fastify.listen({ host: '127.0.0.1', port });
  const origin = `http://127.0.0.1:${(fastify.server.address() as AddressInfo).port}`;
  return { origin, manifestUrl: `${origin}/app/desktop-latest.json`, close: () => fastify.close() };
}
