import { invoke } from './core';

/**
 * One key-value store file of the shell's store plug-in. Opened with automatic
 * saving and empty defaults; values are JSON.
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
      const answer = await invoke<unknown>('plugin:store|get', { file, key });
      return answer ?? undefined;
    },
    async set(key, value) {
      await invoke('plugin:store|set', { file, key, value });
    },
    async delete(key) {
      await invoke('plugin:store|delete', { file, key });
    },
    async save() {
      await invoke('plugin:store|save', { file });
    },
  };
}
