import { invoke } from './core';

export const relaunch = () => invoke<null>('plugin:process|relaunch');
