import { z } from 'zod';
import { idParam, route, type RoutesPlugin } from '../http.ts';
import { notFound } from '../errors.ts';

const short = z.string().trim().min(1).max(64);

export const deviceRoutes: RoutesPlugin = async (fastify, { app }) => {
  const devices = app.repos.devices;

  route(
    fastify,
    'POST',
    '/register',
    {
      response: z.strictObject({ deviceId: z.string(), registeredAt: z.string() }),
      body: z.object({
        deviceId: idParam,
        platform: short,
        channel: short,
        appVersion: short,
        osVersion: short,
        notificationEnabled: z.boolean(),
      }),
    },
    ({ body, principal }) => {
      const now = new Date().toISOString();
      if (!devices.exists(principal.userId, body.deviceId)) {
        // A new device past the cap takes the place of the one unused for longest, so that a
        // machine which lost its identity file still gets notifications.
        const n = devices.count(principal.userId);
        if (n >= app.settings.deviceMaxPerUser)
          devices.removeLeastRecentlySeen(principal.userId, n - app.settings.deviceMaxPerUser + 1);
      }
      devices.upsert(principal.userId, body, now);
      return { deviceId: body.deviceId, registeredAt: now };
    },
  );

  route(
    fastify,
    'POST',
    '/:id/heartbeat',
    { params: z.object({ id: idParam }), response: z.strictObject({ deviceId: z.string(), lastSeenAt: z.string() }) },
    ({ params, principal }) => {
      const now = new Date().toISOString();
      if (!devices.touch(principal.userId, params.id, now)) throw notFound('Device', params.id);
      return { deviceId: params.id, lastSeenAt: now };
    },
  );
};
