#!/usr/bin/env node
// Starts a fresh local service for browser tests and prints its address when ready:
//
//   node service/scripts/start-test-server.mjs [--port N] [--data DIR] [--seed demo|none]
//                                              [--simulator-ms N] [--create-step-ms N]
//                                              [--create-fail-marker TEXT] [--bench-developments N] [--control]
//
// --port 0 (the default) picks a free port. Without --data a new temporary folder is
// used. The line `NORVALE_SERVICE_URL=http://127.0.0.1:<port>` on standard output means
// the service is listening; it runs until it gets SIGTERM or SIGINT. The simulator is
// off unless --simulator-ms is given. --bench-developments N (with --seed demo) adds the
// demo account's monitor "Timeline benchmark" with N developments over the last 90 days.
// --create-fail-marker TEXT makes the creation of every topic that contains TEXT fail.
// --control reads lines from standard input: `tick <monitorId>` makes one item arrive for
// that monitor at once (as the simulator's timer would) and answers
// `TICK {"finalAction":…,"notificationIds":[…]}` on standard output, so that a test
// decides when a notification is raised.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { register } from 'tsx/esm/api';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const flag = (name) => {
  const index = args.indexOf(name);
  return index >= 0 ? args[index + 1] : undefined;
};

const forwarded = [
  '--port',
  flag('--port') ?? '0',
  '--data',
  flag('--data') ?? fs.mkdtempSync(path.join(os.tmpdir(), 'norvale-service-')),
  '--seed',
  flag('--seed') ?? 'demo',
  '--simulator-ms',
  flag('--simulator-ms') ?? '0',
];
for (const name of ['--create-step-ms', '--create-fail-marker', '--bench-developments']) {
  const value = flag(name);
  if (value !== undefined) forwarded.push(name, value);
}
for (const name of args.filter((a) => a.startsWith('--'))) {
  if (
    ![
      '--control',
      '--port',
      '--data',
      '--seed',
      '--simulator-ms',
      '--create-step-ms',
      '--create-fail-marker',
      '--bench-developments',
    ].includes(name)
  ) {
    process.stderr.write(`start-test-server: unknown flag ${name}\n`);
    process.exit(2);
  }
}

process.argv = [process.argv[0], path.join(here, '..', 'src', 'main.ts'), ...forwarded];
register();
const { running } = await import('../src/main.ts');

if (args.includes('--control')) {
  const service = await running;
  const readline = await import('node:readline');
  const lines = readline.createInterface({ input: process.stdin });
  lines.on('line', (line) => {
    const [command, monitorId] = line.trim().split(/\s+/);
    if (command !== 'tick') {
      process.stdout.write(`ERROR unknown control line: ${line}\n`);
      return;
    }
    try {
      const result = service.simulator.tick(monitorId || undefined);
      process.stdout.write(
        `TICK ${JSON.stringify({ finalAction: result?.finalAction ?? null, notificationIds: result?.notificationIds ?? [] })}\n`,
      );
    } catch (error) {
      process.stdout.write(`ERROR ${error instanceof Error ? error.message : String(error)}\n`);
    }
  });
}
