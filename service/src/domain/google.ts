// Google ID tokens are RS256 JWTs. The service is offline, so Google's signing keys
// come from a local JWK set file (a copy of Google's published certificates).
import crypto from 'node:crypto';
import fs from 'node:fs';
import type { AppContext } from '../context.ts';
import { DomainError } from '../errors.ts';

interface Claims {
  email: string;
  name: string;
}

function decodePart(part: string): Record<string, unknown> {
  const value = JSON.parse(Buffer.from(part, 'base64url').toString('utf8')) as unknown;
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new Error('not an object');
  return value as Record<string, unknown>;
}

export function verifyGoogleIdToken(app: AppContext, idToken: string): Claims {
  if (!app.settings.googleCertsFile) {
    throw new DomainError(
      'google_keys_unavailable',
      'Google sign-in is not available: no Google signing keys are configured on this service',
    );
  }
  let keys: Array<Record<string, unknown>>;
  try {
    const set = JSON.parse(fs.readFileSync(app.settings.googleCertsFile, 'utf8')) as { keys?: unknown };
    keys = Array.isArray(set.keys) ? (set.keys as Array<Record<string, unknown>>) : [];
  } catch (error) {
    throw new DomainError(
      'google_keys_unavailable',
      `Google sign-in is not available: cannot read ${app.settings.googleCertsFile}: ${(error as Error).message}`,
    );
  }
  const invalid = new DomainError('google_failed', 'Google sign-in failed: the ID token is invalid');
  const parts = idToken.split('.');
  if (parts.length !== 3) throw invalid;
  let header: Record<string, unknown>;
  let payload: Record<string, unknown>;
  try {
    header = decodePart(parts[0]);
    payload = decodePart(parts[1]);
  } catch {
    throw invalid;
  }
  if (header.alg !== 'RS256') throw invalid;
  const jwk = keys.find((key) => key.kid === header.kid);
  if (!jwk) throw invalid;
  let verified = false;
  try {
    const key = crypto.createPublicKey({ key: jwk as crypto.JsonWebKey, format: 'jwk' });
    verified = crypto.verify(
      'RSA-SHA256',
      Buffer.from(`${parts[0]}.${parts[1]}`),
      key,
      Buffer.from(parts[2], 'base64url'),
    );
  } catch {
    verified = false;
  }
  if (!verified) throw invalid;
  const issuers = ['accounts.google.com', 'https://accounts.google.com'];
  const now = Date.now() / 1000;
  if (!issuers.includes(String(payload.iss))) throw invalid;
  if (payload.aud !== app.settings.googleClientId) throw invalid;
  if (typeof payload.exp !== 'number' || payload.exp < now)
    throw new DomainError('google_failed', 'Google sign-in failed: the ID token has expired');
  if (typeof payload.email !== 'string' || payload.email_verified !== true) {
    throw new DomainError('google_failed', 'Google sign-in failed: the Google account has no verified e-mail');
  }
  return {
    email: payload.email.trim().toLowerCase(),
    name: typeof payload.name === 'string' ? payload.name.slice(0, 64) : '',
  };
}
