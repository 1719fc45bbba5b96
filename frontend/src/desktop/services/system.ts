// The credential storage and the login item, as operations composed of
// several commands.
import * as shell from '../generated/commands';
import { DESKTOP_STORE_FILE, LEGACY_AUTH_STORE_FILE } from '../storeFiles';
import { openStore } from './store';

const AUTOSTART_KEY = 'autostart.enabled';

export async function secureStorageGet(key: string): Promise<string | null> {
  const stored = await shell.secureStorageGet(key);
  if (typeof stored === 'string') return stored;
  // Earlier versions kept the value in a plain store file; move it into the credential storage.
  const legacy = openStore(LEGACY_AUTH_STORE_FILE);
  const old = await legacy.get(key);
  if (typeof old !== 'string') return null;
  await shell.secureStorageSet(key, old);
  await legacy.delete(key);
  await legacy.save();
  return old;
}

/** The user's choice; a fresh profile starts with the login item on. */
export async function getDesktopAutostartPreference(): Promise<boolean> {
  const stored = await openStore(DESKTOP_STORE_FILE).get(AUTOSTART_KEY);
  return typeof stored === 'boolean' ? stored : true;
}

export async function setDesktopAutostart(enabled: boolean): Promise<boolean> {
  if (enabled) await shell.autostartEnable();
  else await shell.autostartDisable();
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
