// The shell's key-value store files.
import * as shell from '../generated/commands';

/**
 * One key-value store file of the shell. Opened with automatic saving and
 * empty defaults; values are JSON.
 */
export interface KeyValueStore {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<void>;
  save(): Promise<void>;
}

export function openStore(file: string): KeyValueStore {
  return {
    async get(key) {
      return (await shell.storeGet(file, key)) ?? undefined;
    },
    async set(key, value) {
      await shell.storeSet(file, key, value);
    },
    async delete(key) {
      await shell.storeDelete(file, key);
    },
    async save() {
      await shell.storeSave(file);
    },
  };
}

export async function readStoreFile(file: string, key: string): Promise<unknown> {
  return openStore(file).get(key);
}

export async function writeStoreFile(file: string, key: string, value: unknown): Promise<void> {
  const store = openStore(file);
  await store.set(key, value);
  await store.save();
}
