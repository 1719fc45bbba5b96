// Codes never leave through the public API: they are written here, one JSON line per
// message in <data>/outbox/outbox.jsonl, and announced on the service's log.
import fs from 'node:fs';
import path from 'node:path';

export interface OutboxMessage {
  at: string;
  channel: 'email' | 'sms';
  to: string;
  purpose: string;
  code?: string;
  expiresAt?: string;
  text: string;
}

export class Outbox {
  readonly file: string;

  constructor(
    dataDir: string,
    private readonly log: (message: string) => void,
  ) {
    const dir = path.join(dataDir, 'outbox');
    fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
    this.file = path.join(dir, 'outbox.jsonl');
  }

  send(message: Omit<OutboxMessage, 'at'>): void {
    const entry: OutboxMessage = { at: new Date().toISOString(), ...message };
    fs.appendFileSync(this.file, `${JSON.stringify(entry)}\n`, { mode: 0o600 });
    this.log(`[outbox] ${entry.channel} to ${entry.to} (${entry.purpose}): ${entry.text}`);
  }

  /** Latest message to an address (or any address); used by tests and the outbox script. */
  latest(to?: string): OutboxMessage | undefined {
    let text: string;
    try {
      text = fs.readFileSync(this.file, 'utf8');
    } catch {
      return undefined;
    }
    const lines = text.split('\n').filter((line) => line.trim() !== '');
    for (let i = lines.length - 1; i >= 0; i -= 1) {
      try {
        const entry = JSON.parse(lines[i]) as OutboxMessage;
        if (to === undefined || entry.to === to) return entry;
      } catch {
        // A torn last line (crash mid-write) is skipped, not fatal.
      }
    }
    return undefined;
  }
}
