import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

const scrypt = promisify(crypto.scrypt) as (
  password: crypto.BinaryLike,
  salt: crypto.BinaryLike,
  keylen: number,
  options: crypto.ScryptOptions,
) => Promise<Buffer>;

const SCRYPT = { N: 16384, r: 8, p: 1, maxmem: 64 * 1024 * 1024 };
const KEY_LEN = 32;

/** Ids look like 24 hex digits, the form the brief's item markers use. */
export function newId(): string {
  return crypto.randomBytes(12).toString('hex');
}

export function nowIso(date: Date = new Date()): string {
  return date.toISOString();
}

export async function hashPassword(password: string): Promise<string> {
  const salt = crypto.randomBytes(16);
  const key = await scrypt(password.normalize('NFC'), salt, KEY_LEN, SCRYPT);
  return `scrypt$${SCRYPT.N}$${SCRYPT.r}$${SCRYPT.p}$${salt.toString('base64')}$${key.toString('base64')}`;
}

/**
 * Checked in place of a hash when there is none (an unknown address, an account without a
 * password), so that such a sign-in costs the same scrypt work as a wrong password and its
 * answer time does not tell which addresses have accounts. Its key is random bytes that no
 * password derives.
 */
const DUMMY_PARTS = [
  'scrypt',
  String(SCRYPT.N),
  String(SCRYPT.r),
  String(SCRYPT.p),
  crypto.randomBytes(16).toString('base64'),
  crypto.randomBytes(KEY_LEN).toString('base64'),
];

function scryptParts(stored: string | null): string[] | null {
  const parts = stored?.split('$') ?? [];
  return parts.length === 6 && parts[0] === 'scrypt' ? parts : null;
}

/** False for a missing or unreadable hash too, after the same work as a real check. */
export async function verifyPassword(password: string, stored: string | null): Promise<boolean> {
  const parts = scryptParts(stored);
  const matches = await scryptMatches(password, parts ?? DUMMY_PARTS);
  return parts !== null && matches;
}

async function scryptMatches(password: string, parts: string[]): Promise<boolean> {
  const [, n, r, p, saltText, keyText] = parts;
  const expected = Buffer.from(keyText, 'base64');
  const key = await scrypt(password.normalize('NFC'), Buffer.from(saltText, 'base64'), expected.length, {
    N: Number(n),
    r: Number(r),
    p: Number(p),
    maxmem: SCRYPT.maxmem,
  });
  return key.length === expected.length && crypto.timingSafeEqual(key, expected);
}

/** A random bearer token; only its SHA-256 is ever stored. */
export function newToken(): string {
  return crypto.randomBytes(32).toString('base64url');
}

export function tokenHash(token: string): string {
  return crypto.createHash('sha256').update(token, 'utf8').digest('hex');
}

/**
 * Codes are only six digits, so a plain hash would be trivially reversible from a
 * copied database; a keyed hash with a secret kept beside it (file mode 0600) is not.
 */
export class CodeHasher {
  private readonly key: Buffer;

  constructor(dataDir: string) {
    const file = path.join(dataDir, 'code-secret.key');
    let key: Buffer | undefined;
    try {
      key = fs.readFileSync(file);
    } catch {
      key = undefined;
    }
    if (!key || key.length < 32) {
      key = crypto.randomBytes(32);
      fs.writeFileSync(file, key, { mode: 0o600 });
    }
    this.key = key;
  }

  hash(purpose: string, target: string, code: string): string {
    return crypto.createHmac('sha256', this.key).update(`${purpose}\n${target}\n${code}`).digest('hex');
  }
}

export function randomDigits(count: number): string {
  let out = '';
  for (let i = 0; i < count; i += 1) out += String(crypto.randomInt(0, 10));
  return out;
}

export function safeEqualHex(a: string, b: string): boolean {
  if (a.length !== b.length) return false;
  return crypto.timingSafeEqual(Buffer.from(a, 'hex'), Buffer.from(b, 'hex'));
}
