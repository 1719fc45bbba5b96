#!/usr/bin/env node
// Reads the newest verification code from a service's outbox:
//
//   node service/scripts/outbox-latest.mjs --data DIR [--to ADDRESS]
//
// prints the six digits (exit 0) or nothing (exit 1). The outbox is
// DIR/outbox/outbox.jsonl, one JSON object per message with the fields at, channel
// ("email" or "sms"), to, purpose, code, expiresAt and text. Other scripts may import
// `latestCode` instead.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export function latestCode(dataDir, to) {
  let text;
  try {
    text = fs.readFileSync(path.join(dataDir, 'outbox', 'outbox.jsonl'), 'utf8');
  } catch {
    return undefined;
  }
  const lines = text.split('\n').filter((line) => line.trim() !== '');
  for (let i = lines.length - 1; i >= 0; i -= 1) {
    try {
      const entry = JSON.parse(lines[i]);
      if (
        entry.code &&
        (to === undefined || entry.to === String(to).trim().toLowerCase() || entry.to === String(to).trim())
      ) {
        return entry.code;
      }
    } catch {
      // skip a torn line
    }
  }
  return undefined;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const flag = (name) => {
    const index = args.indexOf(name);
    return index >= 0 ? args[index + 1] : undefined;
  };
  const dataDir = flag('--data');
  if (!dataDir) {
    process.stderr.write('usage: outbox-latest.mjs --data DIR [--to ADDRESS]\n');
    process.exit(2);
  }
  const code = latestCode(dataDir, flag('--to'));
  if (!code) process.exit(1);
  process.stdout.write(`${code}\n`);
}
