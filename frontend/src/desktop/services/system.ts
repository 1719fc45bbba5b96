// The shell side of the device, the credential storage, the login item, the
// URL opener and the process.
import { invoke } from '../plugins/core';
import type { DesktopDeviceInfo } from '../types';
import { DESKTOP_STORE_FILE, LEGACY_AUTH_STORE_FILE, openStore } from './store';

const AUTOSTART_KEY = 'autostart.enabled';

const secureStoragePlugin = () => import('../plugins/secureStorage');
const autostartPlugin = () => import('../plugins/autostart');

export function getDesktopDeviceInfo(): Promise<DesktopDeviceInfo> {
  return invoke<DesktopDeviceInfo>('get_desktop_device_info');
}

export async function secureStorageGet(key: string): Promise<string | null> {
  const secure = await secureStoragePlugin();
  const stored = await secure.get(key);
  if (typeof stored === 'string') return stored;
  // Earlier versions kept the value in a plain store file; move it into the credential storage.
  const legacy = openStore(LEGACY_AUTH_STORE_FILE);
  const old = await legacy.get(key);
  if (typeof old !== 'string') return null;
  await secure.set(key, old);
  await legacy.delete(key);
  await legacy.save();
  return old;
}

export async function secureStorageSet(key: string, value: string): Promise<boolean> {
  await (await secureStoragePlugin()).set(key, value);
  return true;
}

export async function secureStorageRemove(key: string): Promise<boolean> {
  await (await secureStoragePlugin()).remove(key);
  return true;
}

/** The user's choice; a fresh profile starts with the login item on. */
export async function getDesktopAutostartPreference(): Promise<boolean> {
  const stored = await openStore(DESKTOP_STORE_FILE).get(AUTOSTART_KEY);
  return typeof stored === 'boolean' ? stored : true;
}

export async function setDesktopAutostart(enabled: boolean): Promise<boolean> {
  const autostart = await autostartPlugin();
  if (enabled) await autostart.enable();
  else await autostart.disable();
  return true;
}

export async function setDesktopAutostartPreference(enabled: boolean): Promise<boolean> {
  await setDesktopAutostart(enabled);
  const store = openStore(DESKTOP_STORE_FILE);
  await store.set(AUTOSTART_KEY, enabled);
  await store.save();
  return true;
}

/** Applies the stored choice to the login item, or turns it on and stores that for a fresh profile. */
export async function ensureDesktopAutostartDefault(): Promise<void> {
  const store = openStore(DESKTOP_STORE_FILE);
  const stored = await store.get(AUTOSTART_KEY);
  const decided = typeof stored === 'boolean';
  await setDesktopAutostart(decided ? stored : true);
  if (!decided) {
    await store.set(AUTOSTART_KEY, true);
    await store.save();
  }
}

export async function isDesktopAutostartEnabled(): Promise<boolean> {
  return (await (await autostartPlugin()).isEnabled()) === true;
}

export async function relaunchDesktopApp(): Promise<void> {
  await (await import('../plugins/process')).relaunch();
}

export async function openUrlOutside(url: string): Promise<boolean> {
  await (await import('../plugins/opener')).openUrl(url);
  return true;
}
