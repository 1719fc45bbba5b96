// The window and attention operations composed of several commands. Loaded
// inside the shell only, through the generated shellBridge.
import * as shell from '../generated/commands';
import { recover } from '../policy';
import { readUnreadCount } from '../unreadCount';

export async function isDesktopAppInForeground(): Promise<boolean> {
  const [visible, focused] = await Promise.all([shell.windowIsVisible(), shell.windowIsFocused()]);
  return Boolean(visible) && Boolean(focused);
}

/** The shell's own command first, then the window interface step by step. */
export async function focusDesktopMainWindow(): Promise<boolean> {
  const shown = await recover(
    async () => {
      await shell.showMainWindow();
      return true;
    },
    false,
    'show_desktop_main_window failed',
  );
  if (shown) return true;
  return recover(
    async () => {
      await shell.windowShow();
      try {
        await shell.windowUnminimize();
      } catch {
        // an unminimised window is already the wanted state
      }
      await shell.windowSetFocus();
      return true;
    },
    false,
    'focus through the window interface failed',
  );
}

/** Clears the attention request, then re-sends the unread count to the badge. */
export async function clearDesktopUserAttention(): Promise<boolean> {
  await shell.clearUserAttention();
  const count = readUnreadCount();
  if (count !== null) {
    await recover(
      async () => {
        await shell.setUnreadBadge(count);
        return true;
      },
      false,
      'set_desktop_unread_badge failed',
    );
  }
  return true;
}
