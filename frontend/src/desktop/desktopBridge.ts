// The UI's way to the desktop shell: the operations of the generated bridge
// (desktop/commands.json says what each answers in a browser and when the
// shell rejects), and the calls that check their input first.
import { desktopBridge } from './generated/bridge';
import { DESKTOP_STORE_FILE } from './storeFiles';

export { desktopBridge };
export type { DesktopBridge } from './generated/bridge';

/**
 * Brings the window forward, clears the attention request and opens the
 * notification. In a browser only the navigation applies.
 */
export function activateNotification(notificationId: string): Promise<void> {
  return desktopBridge.activateNotification(notificationId);
}

/** Opens an http(s) address outside the application; false for anything else. */
export async function openExternalUrl(url: string): Promise<boolean> {
  const trimmed = String(url ?? '').trim();
  let parsed: URL;
  try {
    parsed = new URL(trimmed);
  } catch {
    return false;
  }
  if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return false;
  return desktopBridge.openUrlOutside(trimmed);
}

export { DESKTOP_STORE_FILE };

export interface DesktopStoreFile {
  /** The stored value, or undefined when absent (always so in a browser). */
  read(key: string): Promise<unknown>;
  /** Stores the value and saves the file; does nothing in a browser. */
  write(key: string, value: unknown): Promise<void>;
}

/** One key-value store file of the shell; a rejection of the shell reaches the caller. */
export function desktopStoreFile(file: string = DESKTOP_STORE_FILE): DesktopStoreFile {
  return {
    read: (key) => desktopBridge.readStoreFile(file, key),
    write: (key, value) => desktopBridge.writeStoreFile(file, key, value),
  };
}
