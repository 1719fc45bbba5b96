import { invoke } from './core';

export const isVisible = () => invoke<boolean>('plugin:window|is_visible');
export const isFocused = () => invoke<boolean>('plugin:window|is_focused');
export const show = () => invoke<null>('plugin:window|show');
export const unminimize = () => invoke<null>('plugin:window|unminimize');
export const setFocus = () => invoke<null>('plugin:window|set_focus');
export const setTheme = (theme: 'light' | 'dark' | null) => invoke<null>('plugin:window|set_theme', { theme });
