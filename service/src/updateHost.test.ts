import assert from 'node:assert/strict';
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
