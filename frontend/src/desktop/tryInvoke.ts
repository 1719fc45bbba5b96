// The one guard between the UI and the shell. In a browser it answers the
// operation's outside answer without loading any of the shell's page-side
// code; inside the shell it runs the operation and turns a rejection into the
// operation's failure answer, or lets it reach the caller.
import { isDesktopShell } from './environment';

export interface ShellAnswers<R> {
  /** What the operation answers (or does) outside the shell. */
  outside: () => R;
  /** What it answers when the shell rejects; without it the rejection reaches the caller. */
  failed?: (error: unknown) => R;
  /** Logged with the rejection when given. */
  warn?: string;
}

export function warnOfShell(what: string, error: unknown): void {
  console.warn(`[desktopBridge] ${what}`, error);
}

/**
 * Runs `call`, which loads the shell side it needs and invokes its commands,
 * when the page is inside the shell. Command names stay string literals at
 * the call of `invoke`: the shell's contract test reads them there.
 */
export async function tryInvoke<R>(call: () => Promise<R>, answers: ShellAnswers<R>): Promise<R> {
  if (!isDesktopShell()) return answers.outside();
  try {
    return await call();
  } catch (error) {
    if (answers.warn !== undefined) warnOfShell(answers.warn, error);
    if (!answers.failed) throw error;
    return answers.failed(error);
  }
}

/** The same answer outside the shell and on a rejection. */
export function orElse<R>(answer: R, warn?: string): ShellAnswers<R> {
  return { outside: () => answer, failed: () => answer, warn };
}
