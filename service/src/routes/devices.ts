import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import type { AppContext } from '../context.ts';
import { idParam, notFound, route } from '../http.ts';

const short = z.string().trim().min(1).max(64);

export function deviceRoutes(fastify: FastifyInstance, app: AppContext): void {
  route(
    fastify,
    app,
    'POST',
    '/api/devices/register',
    {
      body: z.object({
        deviceId: idParam,
        platform: short,
        channel: short,
        appVersion: short,
        osVersion: short,
        notificationEnabled: z.boolean(),
      }),
    },
    ({ body, user }) => {
      const now = new Date().toISOString();
      const known = app.db.prepare('SELECT 1 FROM devices WHERE user_id = ? AND device_id = ?').get(user.id, body.deviceId);
      if (!known) {
        // A new device past the cap takes the place of the one unused for longest, so that a
        // machine which lost its identity file still gets notifications.
        const { n } = app.db.prepare('SELECT COUNT(*) AS n FROM devices WHERE user_id = ?').get(user.id) as { n: number };
        if (n >= app.settings.deviceMaxPerUser) {
          app.db
            .prepare(
              `DELETE FROM devices WHERE rowid IN (
                 SELECT rowid FROM devices WHERE user_id = ? ORDER BY last_seen_at, registered_at, rowid LIMIT ?)`,
            )
            .run(user.id, n - app.settings.deviceMaxPerUser + 1);
        }
      }
      app.db
        .prepare(
          `INSERT INTO devices (user_id, device_id, platform, channel, app_version, os_version, notification_enabled, registered_at, last_seen_at)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
           ON CONFLICT(user_id, device_id) DO UPDATE SET platform = excluded.platform, channel = excluded.channel,
             app_version = excluded.app_version, os_version = excluded.os_version,
             notification_enabled = excluded.notification_enabled, last_seen_at = excluded.last_seen_at`,
        )
        .run(user.id, body.deviceId, body.platform, body.channel, body.appVersion, body.osVersion, body.notificationEnabled ? 1 : 0, now, now);
      return { deviceId: body.deviceId, registeredAt: now };
    },
  );

  route(fastify, app, 'POST', '/api/devices/:id/heartbeat', { params: z.object({ id: idParam }) }, ({ params, user }) => {
    const now = new Date().toISOString();
    const result = app.db.prepare('UPDATE devices SET last_seen_at = ? WHERE user_id = ? AND device_id = ?').run(now, user.id, params.id);
    if (result.changes === 0) throw notFound('Device', params.id);
    return { deviceId: params.id, lastSeenAt: now };
  });
}
