// The shell side of the main window, the tray and its badge, and the attention
// request. Loaded inside the shell only, through `tryInvoke`.
import { invoke } from '../plugins/core';
import { orElse, tryInvoke } from '../tryInvoke';
import { readUnreadCount } from '../unreadCount';

const MAX_NUMERIC_ID = 2_147_483_647;

const windowPlugin = () => import('../plugins/window');

/**
 * Whole numbers the shell accepts for counts: the shell rejects anything that
 * is not a 32-bit integer, so fractions are cut and the range is clamped.
 */
export function toShellCount(count: number): number {
  const n = Math.trunc(Number(count));
  if (!Number.isFinite(n) || n < 0) return 0;
  return Math.min(n, MAX_NUMERIC_ID);
}

export async function isDesktopAppInForeground(): Promise<boolean> {
  const win = await windowPlugin();
  const [visible, focused] = await Promise.all([win.isVisible(), win.isFocused()]);
  return Boolean(visible) && Boolean(focused);
}

export async function isDesktopMainWindowVisible(): Promise<boolean> {
  return Boolean(await (await windowPlugin()).isVisible());
}

/** The shell's own command first, then the window interface step by step. */
export async function focusDesktopMainWindow(): Promise<boolean> {
  const shown = await tryInvoke(
    async () => {
      await invoke('show_desktop_main_window');
      return true;
    },
    orElse(false, 'show_desktop_main_window failed'),
  );
  if (shown) return true;
  return tryInvoke(
    async () => {
      const win = await windowPlugin();
      await win.show();
      try {
        await win.unminimize();
      } catch {
        // an unminimised window is already the wanted state
      }
      await win.setFocus();
      return true;
    },
    orElse(false, 'focus through the window interface failed'),
  );
}

export async function setDesktopUnreadBadge(count: number): Promise<boolean> {
  await invoke('set_desktop_unread_badge', { count: toShellCount(count) });
  return true;
}

export async function requestDesktopUserAttention(): Promise<boolean> {
  await invoke('request_desktop_user_attention');
  return true;
}

/** Clears the attention request, then re-sends the unread count to the badge. */
export async function clearDesktopUserAttention(): Promise<boolean> {
  await invoke('clear_desktop_user_attention');
  const count = readUnreadCount();
  if (count !== null)
    await tryInvoke(() => setDesktopUnreadBadge(count), orElse(false, 'set_desktop_unread_badge failed'));
  return true;
}

export async function flashDesktopTray(count: number): Promise<boolean> {
  await invoke('flash_desktop_tray', { unreadCount: toShellCount(count) });
  return true;
}

export async function setDesktopWindowTheme(theme: 'light' | 'dark'): Promise<void> {
  await (await windowPlugin()).setTheme(theme);
}
