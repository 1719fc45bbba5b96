import { serviceClient } from '@/api';
import { desktopBridge, isDesktopShell } from '@/desktop';

export const HEARTBEAT_MS = 300_000;

let heartbeat: ReturnType<typeof setInterval> | null = null;
let deviceId: string | null = null;

function clearHeartbeat(): void {
  if (heartbeat !== null) clearInterval(heartbeat);
  heartbeat = null;
}

/** Shell only: registers this machine for delivery and keeps the registration alive. */
export async function registerCurrentDevice(): Promise<void> {
  if (!isDesktopShell()) return;
  let info;
  try {
    info = await desktopBridge.getDesktopDeviceInfo();
  } catch (error) {
    console.warn('[notificationRuntime] getDesktopDeviceInfo failed', error);
    return;
  }
  if (!info?.deviceId) {
    console.warn('[notificationRuntime] getDesktopDeviceInfo returned empty deviceId');
    return;
  }
  const id = info.deviceId;
  deviceId = id;
  try {
    await serviceClient.post('/devices/register', {
      deviceId: id,
      platform: info.platform,
      channel: 'desktop_ws',
      appVersion: info.appVersion,
      osVersion: info.osVersion,
      notificationEnabled: true,
    });
  } catch (error) {
    console.warn('[notificationRuntime] registerCurrentDevice failed', error);
    return;
  }
  // A stop while the registration was on its way wants no heartbeat.
  if (deviceId !== id) return;
  clearHeartbeat();
  heartbeat = setInterval(() => {
    void serviceClient.post(`/devices/${encodeURIComponent(id)}/heartbeat`).catch(() => {});
  }, HEARTBEAT_MS);
}

export function stopDeviceHeartbeat(): void {
  clearHeartbeat();
  deviceId = null;
}
