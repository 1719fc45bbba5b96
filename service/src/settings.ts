// Every tunable of the local service lives here: environment variables with
// documented defaults (see README.md), overridable per start by command-line flags.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { z } from 'zod';

const serviceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

/** An unset or blank variable takes the default. */
const blank = (value: unknown) => (typeof value === 'string' && value.trim() === '' ? undefined : value);
const num = (fallback: number, min: number, max: number) =>
  z.preprocess(blank, z.coerce.number().min(min).max(max).default(fallback));
const str = (fallback: string) => z.preprocess(blank, z.string().trim().default(fallback));
const dir = (fallback: string) => str(fallback).transform((value) => path.resolve(value));

export interface CommunityChannelSetting {
  id: string;
  qrImageUrl?: string;
  actionUrl?: string;
}

function community(urls: Record<'wechat' | 'whatsapp', { qr: string; action: string }>): {
  enabled: boolean;
  channels: CommunityChannelSetting[];
} {
  const channels: CommunityChannelSetting[] = [];
  for (const id of ['wechat', 'whatsapp'] as const) {
    const { qr: qrImageUrl, action: actionUrl } = urls[id];
    if (qrImageUrl || actionUrl) {
      channels.push({ id, ...(qrImageUrl ? { qrImageUrl } : {}), ...(actionUrl ? { actionUrl } : {}) });
    }
  }
  return { enabled: channels.length > 0, channels };
}

/** The environment, read into the settings. Fixed values are not tunable on purpose. */
const settingsSchema = z
  .object({
    NORVALE_SERVICE_PORT: num(8787, 0, 65535),
    NORVALE_SERVICE_DATA: dir(path.join(serviceDir, '.data')),
    NORVALE_UI_DIR: dir(path.join(serviceDir, '..', 'frontend', 'dist')),
    NORVALE_SEED: z.preprocess(blank, z.enum(['demo', 'none']).default('demo')),
    NORVALE_DEMO_EMAIL: str('demo@norvale.local').transform((value) => value.toLowerCase()),
    NORVALE_DEMO_PASSWORD: str('norvale-demo'),
    NORVALE_DEMO_USERNAME: str('Demo'),
    NORVALE_BENCH_DEVELOPMENTS: num(0, 0, 5000),
    NORVALE_SIMULATOR_INTERVAL_MS: num(45_000, 0, 86_400_000),
    NORVALE_SIMULATOR_WAKE_RATIO: num(0.35, 0, 1),
    NORVALE_CREATE_STEP_MS: num(4_000, 1, 600_000),
    NORVALE_CREATE_FAIL_MARKER: str(''),
    NORVALE_BASELINE_CATCHUP_MS: num(60_000, 0, 86_400_000),
    NORVALE_TOKEN_TTL_HOURS: num(24 * 30, 1, 24 * 365),
    NORVALE_IMPERSONATION_TTL_MINUTES: num(10, 1, 1440),
    NORVALE_CODE_RESEND_SECONDS: num(60, 0, 3600),
    NORVALE_CODE_MAX_PER_HOUR: num(10, 1, 1000),
    NORVALE_LOGIN_MAX_FAILURES: num(10, 1, 1000),
    NORVALE_CLIENT_LOGIN_MAX_FAILURES: num(30, 1, 10_000),
    NORVALE_CLIENT_CODE_MAX_PER_HOUR: num(30, 1, 10_000),
    NORVALE_CLIENT_REGISTER_MAX_PER_HOUR: num(20, 1, 10_000),
    NORVALE_DEVICE_MAX_PER_USER: num(20, 1, 1000),
    NORVALE_FEEDBACK_MAX_PER_HOUR: num(30, 1, 10_000),
    NORVALE_GOOGLE_CLIENT_ID: str(''),
    NORVALE_GOOGLE_CERTS_FILE: str(''),
    NORVALE_UPDATE_LATEST_VERSION: str(''),
    NORVALE_UPDATE_MINIMUM_VERSION: str(''),
    NORVALE_UPDATE_NOTES: str(''),
    NORVALE_UPDATE_STORE_URL: str(''),
    NORVALE_UPDATE_SNOOZE_HOURS: num(24, 0, 24 * 365),
    NORVALE_COMMUNITY_WECHAT_QR_URL: str(''),
    NORVALE_COMMUNITY_WECHAT_ACTION_URL: str(''),
    NORVALE_COMMUNITY_WHATSAPP_QR_URL: str(''),
    NORVALE_COMMUNITY_WHATSAPP_ACTION_URL: str(''),
    NORVALE_QUIET: z.string().optional(),
    NORVALE_UPDATE_HOST_DIR: str(''),
    NORVALE_UPDATE_HOST_PORT: num(8788, 0, 65535),
  })
  .transform((env) => ({
    host: '127.0.0.1',
    port: env.NORVALE_SERVICE_PORT,
    dataDir: env.NORVALE_SERVICE_DATA,
    uiDir: env.NORVALE_UI_DIR,
    seed: env.NORVALE_SEED,
    demoEmail: env.NORVALE_DEMO_EMAIL,
    demoPassword: env.NORVALE_DEMO_PASSWORD,
    demoUsername: env.NORVALE_DEMO_USERNAME,
    benchDevelopments: env.NORVALE_BENCH_DEVELOPMENTS,
    simulatorIntervalMs: env.NORVALE_SIMULATOR_INTERVAL_MS,
    simulatorWakeRatio: env.NORVALE_SIMULATOR_WAKE_RATIO,
    createStepMs: env.NORVALE_CREATE_STEP_MS,
    createFailMarker: env.NORVALE_CREATE_FAIL_MARKER,
    baselineCatchUpMs: env.NORVALE_BASELINE_CATCHUP_MS,
    tokenTtlHours: env.NORVALE_TOKEN_TTL_HOURS,
    impersonationTtlMinutes: env.NORVALE_IMPERSONATION_TTL_MINUTES,
    emailCodeTtlMinutes: 15,
    smsCodeTtlMinutes: 5,
    codeResendSeconds: env.NORVALE_CODE_RESEND_SECONDS,
    codeMaxPerHour: env.NORVALE_CODE_MAX_PER_HOUR,
    codeMaxAttempts: 5,
    loginMaxFailures: env.NORVALE_LOGIN_MAX_FAILURES,
    clientLoginMaxFailures: env.NORVALE_CLIENT_LOGIN_MAX_FAILURES,
    clientCodeMaxPerHour: env.NORVALE_CLIENT_CODE_MAX_PER_HOUR,
    clientRegisterMaxPerHour: env.NORVALE_CLIENT_REGISTER_MAX_PER_HOUR,
    deviceMaxPerUser: env.NORVALE_DEVICE_MAX_PER_USER,
    feedbackMaxPerHour: env.NORVALE_FEEDBACK_MAX_PER_HOUR,
    bodyLimitBytes: 64 * 1024,
    googleClientId: env.NORVALE_GOOGLE_CLIENT_ID,
    googleCertsFile: env.NORVALE_GOOGLE_CERTS_FILE,
    clientUpdate: {
      latestVersion: env.NORVALE_UPDATE_LATEST_VERSION,
      minimumVersion: env.NORVALE_UPDATE_MINIMUM_VERSION,
      releaseNotes: env.NORVALE_UPDATE_NOTES,
      storeUrl: env.NORVALE_UPDATE_STORE_URL,
      softSnoozeHours: env.NORVALE_UPDATE_SNOOZE_HOURS,
    },
    community: community({
      wechat: { qr: env.NORVALE_COMMUNITY_WECHAT_QR_URL, action: env.NORVALE_COMMUNITY_WECHAT_ACTION_URL },
      whatsapp: { qr: env.NORVALE_COMMUNITY_WHATSAPP_QR_URL, action: env.NORVALE_COMMUNITY_WHATSAPP_ACTION_URL },
    }),
    defaultTimezone: 'Asia/Shanghai',
    defaultLocale: 'en',
    quiet: env.NORVALE_QUIET === '1',
    /** The update host's folder; without one no update host runs. */
    updateHostDir: env.NORVALE_UPDATE_HOST_DIR,
    updateHostPort: env.NORVALE_UPDATE_HOST_PORT,
  }));

export type Settings = z.output<typeof settingsSchema>;

export function loadSettings(env: NodeJS.ProcessEnv = process.env, overrides: Partial<Settings> = {}): Settings {
  const result = settingsSchema.safeParse(env);
  if (!result.success) {
    const problems = result.error.issues.map(
      (issue) => `${issue.path.join('.')}=${JSON.stringify(env[String(issue.path[0])])}: ${issue.message}`,
    );
    throw new Error(`invalid settings: ${problems.join('; ')}`);
  }
  return { ...result.data, ...overrides };
}
