// The shell side of the application's updates.
import { check, type DesktopUpdate } from '../plugins/updater';

const UPDATE_CHECK_TIMEOUT_MS = 30_000;

export function checkDesktopAppUpdate(): Promise<DesktopUpdate | null> {
  return check(UPDATE_CHECK_TIMEOUT_MS);
}
