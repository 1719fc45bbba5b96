// The shell side of the key-value store files.
import { openStore } from '../plugins/store';

export { openStore };
export { DESKTOP_STORE_FILE, LEGACY_AUTH_STORE_FILE } from '../storeFiles';

export async function readStoreFile(file: string, key: string): Promise<unknown> {
  return openStore(file).get(key);
}

export async function writeStoreFile(file: string, key: string, value: unknown): Promise<void> {
  const store = openStore(file);
  await store.set(key, value);
  await store.save();
}
