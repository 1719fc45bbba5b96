import { invoke } from './core';

/** The shell's protected credential storage; one text per key. */
export const get = (key: string) => invoke<string | null>('plugin:secure_storage|get', { key });
export const set = (key: string, value: string) => invoke<null>('plugin:secure_storage|set', { key, value });
export const remove = (key: string) => invoke<null>('plugin:secure_storage|remove', { key });
