// The devices table: the machines that receive a user's notifications.
import type { DB } from '../db.ts';

export interface DeviceFields {
  deviceId: string;
  platform: string;
  channel: string;
  appVersion: string;
  osVersion: string;
  notificationEnabled: boolean;
}

export function devicesRepository(db: DB) {
  return {
    exists(userId: string, deviceId: string): boolean {
      return (
        db.prepare('SELECT 1 FROM devices WHERE user_id = ? AND device_id = ?').get(userId, deviceId) !== undefined
      );
    },

    count(userId: string): number {
      return (db.prepare('SELECT COUNT(*) AS n FROM devices WHERE user_id = ?').get(userId) as { n: number }).n;
    },

    /** Removes the user's `n` devices unused for longest. */
    removeLeastRecentlySeen(userId: string, n: number): void {
      db.prepare(
        `DELETE FROM devices WHERE rowid IN (
           SELECT rowid FROM devices WHERE user_id = ? ORDER BY last_seen_at, registered_at, rowid LIMIT ?)`,
      ).run(userId, n);
    },

    upsert(userId: string, device: DeviceFields, now: string): void {
      db.prepare(
        `INSERT INTO devices (user_id, device_id, platform, channel, app_version, os_version, notification_enabled, registered_at, last_seen_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
         ON CONFLICT(user_id, device_id) DO UPDATE SET platform = excluded.platform, channel = excluded.channel,
           app_version = excluded.app_version, os_version = excluded.os_version,
           notification_enabled = excluded.notification_enabled, last_seen_at = excluded.last_seen_at`,
      ).run(
        userId,
        device.deviceId,
        device.platform,
        device.channel,
        device.appVersion,
        device.osVersion,
        device.notificationEnabled ? 1 : 0,
        now,
        now,
      );
    },

    /** Answers false for a device the user never registered. */
    touch(userId: string, deviceId: string, now: string): boolean {
      return (
        db.prepare('UPDATE devices SET last_seen_at = ? WHERE user_id = ? AND device_id = ?').run(now, userId, deviceId)
          .changes > 0
      );
    },
  };
}
