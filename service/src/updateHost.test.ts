import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { startUpdateHost } from './updateHost.ts';

test('the update host serves the folder under /app/ and nothing outside it', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'norvale-update-host-'));
  fs.writeFileSync(path.join(dir, 'desktop-latest.json'), '{"version":"0.2.0"}');
  fs.writeFileSync(path.join(dir, 'pkg.tar.gz'), Buffer.from([1, 2, 3]));
  fs.writeFileSync(path.join(path.dirname(dir), 'outside.txt'), 'secret');
  const host = await startUpdateHost(dir, 0);
  try {
    const manifest = await fetch(host.manifestUrl);
    assert.equal(manifest.status, 200);
    assert.deepEqual(await manifest.json(), { version: '0.2.0' });
    const archive = await fetch(`${host.origin}/app/pkg.tar.gz`);
    assert.deepEqual([...new Uint8Array(await archive.arrayBuffer())], [1, 2, 3]);
    assert.equal((await fetch(`${host.origin}/app/missing.json`)).status, 404);
    const escape = await fetch(`${host.origin}/app/..%2Foutside.txt`);
    assert.ok([403, 404].includes(escape.status), `escape answered ${escape.status}`);
    assert.equal((await fetch(`${host.origin}/pkg.tar.gz`)).status, 404);
  } finally {
    await host.close();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(path.join(path.dirname(dir), 'outside.txt'), { force: true });
  }
  await assert.rejects(startUpdateHost(path.join(dir, 'gone'), 0), /update host folder not found/);
});

test('the update host serves regular files that resolve inside its folder, and answers 404 for anything else at once', async () => {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'norvale-update-host-'));
  const dir = path.join(base, 'updates');
  const outside = path.join(base, 'outside');
  fs.mkdirSync(dir);
  fs.mkdirSync(outside);
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'secret');
  fs.writeFileSync(path.join(dir, 'pkg.tar.gz'), 'package');
  fs.mkdirSync(path.join(dir, 'sub'));
  fs.writeFileSync(path.join(dir, 'sub', 'inner.json'), '{}');
  fs.writeFileSync(path.join(dir, '.hidden'), 'hidden');
  const links: Array<[string, string]> = [
    ['passwd', '/etc/passwd'],
    ['absolute', path.join(outside, 'secret.txt')],
    ['relative', '../outside/secret.txt'],
    ['folder', '../outside'],
    ['absolute-folder', outside],
    ['root', '/'],
    ['loop-a', 'loop-b'],
    ['loop-b', 'loop-a'],
    ['to-hidden', '.hidden'],
    ['latest.tar.gz', 'pkg.tar.gz'],
  ];
  for (const [name, target] of links) fs.symlinkSync(target, path.join(dir, name));
  const fifos = ['pipe-1', 'pipe-2', 'pipe-3', 'pipe-4', 'pipe-5'];
  for (const name of fifos) execFileSync('mkfifo', [path.join(dir, name)]);
  fs.symlinkSync('pipe-1', path.join(dir, 'to-pipe'));
  const host = await startUpdateHost(dir, 0);
  // A pipe that is opened never answers: each request must end well within this.
  const get = (name: string) => fetch(`${host.origin}/app/${name}`, { signal: AbortSignal.timeout(5000) });
  try {
    const refused = [
      'passwd',
      'absolute',
      'relative',
      'folder/secret.txt',
      'absolute-folder/secret.txt',
      'root/etc/passwd',
      'loop-a',
      'to-hidden',
      '.hidden',
      'sub',
      'to-pipe',
      ...fifos,
    ];
    const statuses = await Promise.all(refused.map(async (name) => [name, (await get(name)).status] as const));
    assert.deepEqual(
      statuses.filter(([, status]) => status !== 404),
      [],
    );
    // Links that stay inside and name a regular file are served; so are files in sub-folders.
    const linked = await get('latest.tar.gz');
    assert.equal(linked.status, 200);
    assert.equal(await linked.text(), 'package');
    assert.equal(linked.headers.get('content-length'), '7');
    assert.equal((await get('sub/inner.json')).status, 200);
    // The pipes held nothing up: the pool is free for the next request.
    assert.equal(await (await get('pkg.tar.gz')).text(), 'package');
  } finally {
    await host.close();
    fs.rmSync(base, { recursive: true, force: true });
  }
});
