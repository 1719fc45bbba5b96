import { invoke } from './core';

export const openUrl = (url: string) => invoke<null>('plugin:opener|open_url', { url });
