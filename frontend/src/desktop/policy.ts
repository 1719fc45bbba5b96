// What an operation answers when the page is not inside the shell, or when
// the shell rejects: the contract (desktop/commands.json) says it for each
// operation, and the generated bridge hands it here. In a browser nothing of
// the shell's page-side code is loaded.
import { isDesktopShell } from './environment';

export function warnOfShell(what: string, error: unknown): void {
  console.warn(`[desktopBridge] ${what}`, error);
}

/**
 * Runs `call` inside the shell; outside it answers `outside()`. A rejection
 * becomes `failed()` (logged with `warn` when given), or reaches the caller
 * when the operation has no failure answer.
 */
export async function applyPolicy<R>(
  call: () => Promise<R>,
  outside: () => R,
  failed?: () => R,
  warn?: string,
): Promise<R> {
  if (!isDesktopShell()) return outside();
  try {
    return await call();
  } catch (error) {
    if (warn !== undefined) warnOfShell(warn, error);
    if (!failed) throw error;
    return failed();
  }
}

/**
 * One step of an operation composed of several commands, already inside the
 * shell: its rejection becomes `answer` (logged with `warn` when given), so
 * that the next step can still run.
 */
export async function recover<R>(step: () => Promise<R>, answer: R, warn?: string): Promise<R> {
  try {
    return await step();
  } catch (error) {
    if (warn !== undefined) warnOfShell(warn, error);
    return answer;
  }
}
