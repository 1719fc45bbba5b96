// Every tunable of the local service lives here: environment variables with
// documented defaults (see README.md), overridable per start by command-line flags.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const serviceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

export interface ClientUpdateSettings {
  latestVersion: string;
  minimumVersion: string;
  releaseNotes: string;
  storeUrl: string;
  softSnoozeHours: number;
}

export interface CommunityChannelSetting {
  id: string;
  qrImageUrl?: string;
  actionUrl?: string;
}

export interface Settings {
  host: string;
  port: number;
  dataDir: string;
  uiDir: string;
  seed: 'demo' | 'none';
  demoEmail: string;
  demoPassword: string;
  demoUsername: string;
  benchDevelopments: number;
  simulatorIntervalMs: number;
  simulatorWakeRatio: number;
  createStepMs: number;
  createFailMarker: string;
  baselineCatchUpMs: number;
  tokenTtlHours: number;
  impersonationTtlMinutes: number;
  emailCodeTtlMinutes: number;
  smsCodeTtlMinutes: number;
  codeResendSeconds: number;
  codeMaxPerHour: number;
  codeMaxAttempts: number;
  loginMaxFailures: number;
  clientLoginMaxFailures: number;
  clientCodeMaxPerHour: number;
  clientRegisterMaxPerHour: number;
  deviceMaxPerUser: number;
  feedbackMaxPerHour: number;
  bodyLimitBytes: number;
  googleClientId: string;
  googleCertsFile: string;
  clientUpdate: ClientUpdateSettings;
  community: { enabled: boolean; channels: CommunityChannelSetting[] };
  defaultTimezone: string;
  defaultLocale: string;
  quiet: boolean;
}

function num(value: string | undefined, fallback: number, min: number, max: number): number {
  if (value === undefined || value.trim() === '') return fallback;
  const n = Number(value);
  if (!Number.isFinite(n) || n < min || n > max) {
    throw new Error(`setting out of range: ${JSON.stringify(value)} (expected ${min}..${max})`);
  }
  return n;
}

function str(value: string | undefined, fallback: string): string {
  return value === undefined || value.trim() === '' ? fallback : value.trim();
}

function community(env: NodeJS.ProcessEnv): Settings['community'] {
  const channels: CommunityChannelSetting[] = [];
  for (const id of ['wechat', 'whatsapp']) {
    const upper = id.toUpperCase();
    const qrImageUrl = str(env[`NORVALE_COMMUNITY_${upper}_QR_URL`], '');
    const actionUrl = str(env[`NORVALE_COMMUNITY_${upper}_ACTION_URL`], '');
    if (qrImageUrl || actionUrl) {
      channels.push({ id, ...(qrImageUrl ? { qrImageUrl } : {}), ...(actionUrl ? { actionUrl } : {}) });
    }
  }
  return { enabled: channels.length > 0, channels };
}

export function loadSettings(env: NodeJS.ProcessEnv = process.env, overrides: Partial<Settings> = {}): Settings {
  const seed = str(env.NORVALE_SEED, 'demo');
  if (seed !== 'demo' && seed !== 'none') throw new Error(`NORVALE_SEED must be demo or none, got ${JSON.stringify(seed)}`);
  const settings: Settings = {
    host: '127.0.0.1',
    port: num(env.NORVALE_SERVICE_PORT, 8787, 0, 65535),
    dataDir: path.resolve(str(env.NORVALE_SERVICE_DATA, path.join(serviceDir, '.data'))),
    uiDir: path.resolve(str(env.NORVALE_UI_DIR, path.join(serviceDir, '..', 'frontend', 'dist'))),
    seed,
    demoEmail: str(env.NORVALE_DEMO_EMAIL, 'demo@norvale.local').toLowerCase(),
    demoPassword: str(env.NORVALE_DEMO_PASSWORD, 'norvale-demo'),
    demoUsername: str(env.NORVALE_DEMO_USERNAME, 'Demo'),
    benchDevelopments: num(env.NORVALE_BENCH_DEVELOPMENTS, 0, 0, 5000),
    simulatorIntervalMs: num(env.NORVALE_SIMULATOR_INTERVAL_MS, 45_000, 0, 86_400_000),
    simulatorWakeRatio: num(env.NORVALE_SIMULATOR_WAKE_RATIO, 0.35, 0, 1),
    createStepMs: num(env.NORVALE_CREATE_STEP_MS, 4_000, 1, 600_000),
    createFailMarker: str(env.NORVALE_CREATE_FAIL_MARKER, ''),
    baselineCatchUpMs: num(env.NORVALE_BASELINE_CATCHUP_MS, 60_000, 0, 86_400_000),
    tokenTtlHours: num(env.NORVALE_TOKEN_TTL_HOURS, 24 * 30, 1, 24 * 365),
    impersonationTtlMinutes: num(env.NORVALE_IMPERSONATION_TTL_MINUTES, 10, 1, 1440),
    emailCodeTtlMinutes: 15,
    smsCodeTtlMinutes: 5,
    codeResendSeconds: num(env.NORVALE_CODE_RESEND_SECONDS, 60, 0, 3600),
    codeMaxPerHour: num(env.NORVALE_CODE_MAX_PER_HOUR, 10, 1, 1000),
    codeMaxAttempts: 5,
    loginMaxFailures: num(env.NORVALE_LOGIN_MAX_FAILURES, 10, 1, 1000),
    clientLoginMaxFailures: num(env.NORVALE_CLIENT_LOGIN_MAX_FAILURES, 30, 1, 10_000),
    clientCodeMaxPerHour: num(env.NORVALE_CLIENT_CODE_MAX_PER_HOUR, 30, 1, 10_000),
    clientRegisterMaxPerHour: num(env.NORVALE_CLIENT_REGISTER_MAX_PER_HOUR, 20, 1, 10_000),
    deviceMaxPerUser: num(env.NORVALE_DEVICE_MAX_PER_USER, 20, 1, 1000),
    feedbackMaxPerHour: num(env.NORVALE_FEEDBACK_MAX_PER_HOUR, 30, 1, 10_000),
    bodyLimitBytes: 64 * 1024,
    googleClientId: str(env.NORVALE_GOOGLE_CLIENT_ID, ''),
    googleCertsFile: str(env.NORVALE_GOOGLE_CERTS_FILE, ''),
    clientUpdate: {
      latestVersion: str(env.NORVALE_UPDATE_LATEST_VERSION, ''),
      minimumVersion: str(env.NORVALE_UPDATE_MINIMUM_VERSION, ''),
      releaseNotes: str(env.NORVALE_UPDATE_NOTES, ''),
      storeUrl: str(env.NORVALE_UPDATE_STORE_URL, ''),
      softSnoozeHours: num(env.NORVALE_UPDATE_SNOOZE_HOURS, 24, 0, 24 * 365),
    },
    community: community(env),
    defaultTimezone: 'Asia/Shanghai',
    defaultLocale: 'en',
    quiet: env.NORVALE_QUIET === '1',
  };
  return { ...settings, ...overrides };
}
