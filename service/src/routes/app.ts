import { z } from 'zod';
import { route, type RoutesPlugin } from '../http.ts';

function versionParts(version: string): number[] | null {
  const match = /^v?(\d{1,6})(?:\.(\d{1,6}))?(?:\.(\d{1,6}))?(?:[-+].*)?$/.exec(version.trim());
  if (!match) return null;
  return [Number(match[1]), Number(match[2] ?? 0), Number(match[3] ?? 0)];
}

/** Negative when a is older than b. */
export function compareVersions(a: number[], b: number[]): number {
  for (let i = 0; i < 3; i += 1) {
    if (a[i] !== b[i]) return a[i] - b[i];
  }
  return 0;
}

export const appRoutes: RoutesPlugin = async (fastify, { app }) => {
  route(
    fastify,
    'GET',
    '/init-config',
    {
      public: true,
      response: z.strictObject({
        monitor: z.strictObject({
          defaultMinCosine: z.number(),
          defaultJudge: z.strictObject({ quoteMaxLength: z.number(), criteriaPrompt: z.string() }),
        }),
        app: z.strictObject({ defaultTimezone: z.string(), defaultLocale: z.string() }),
        community: z.strictObject({
          enabled: z.boolean(),
          channels: z.array(
            z.strictObject({ id: z.string(), qrImageUrl: z.string().optional(), actionUrl: z.string().optional() }),
          ),
        }),
      }),
    },
    () => ({
      monitor: {
        defaultMinCosine: 0.46,
        defaultJudge: { quoteMaxLength: 4000, criteriaPrompt: '' },
      },
      app: { defaultTimezone: app.settings.defaultTimezone, defaultLocale: app.settings.defaultLocale },
      community: app.settings.community,
    }),
  );

  route(
    fastify,
    'GET',
    '/client-update',
    {
      public: true,
      response: z.strictObject({
        status: z.string(),
        latestVersion: z.string(),
        releaseNotes: z.string().optional(),
        storeUrl: z.string().optional(),
        softSnoozeHours: z.number().optional(),
      }),
      query: z.object({
        platform: z.string().trim().min(1).max(32),
        version: z
          .string()
          .trim()
          .min(1)
          .max(64)
          .refine((v) => versionParts(v) !== null, 'must be a version such as 1.2.3'),
      }),
    },
    ({ query }) => {
      const settings = app.settings.clientUpdate;
      const current = versionParts(query.version)!;
      const latest = versionParts(settings.latestVersion);
      const minimum = versionParts(settings.minimumVersion);
      const offered = {
        latestVersion: settings.latestVersion,
        ...(settings.releaseNotes ? { releaseNotes: settings.releaseNotes } : {}),
        ...(settings.storeUrl ? { storeUrl: settings.storeUrl } : {}),
        softSnoozeHours: settings.softSnoozeHours,
      };
      if (latest && minimum && compareVersions(current, minimum) < 0) return { status: 'force', ...offered };
      if (latest && compareVersions(current, latest) < 0) return { status: 'soft', ...offered };
      return { status: 'none', latestVersion: settings.latestVersion || query.version };
    },
  );
};
