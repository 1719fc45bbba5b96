export { sessionStore, useSession } from './sessionStore';
export type { SessionState } from './sessionStore';
export { keptAnswersDatabase } from './keptAnswers';
export {
  SESSION_STORAGE_KEY,
  normalizeUser,
  parseSessionRecord,
  type ServiceUser,
  type SessionRecord,
  type SessionUser,
  type SignInAnswer,
} from './sessionRecord';

/** Shell only; the restore code is its own module, loaded on this first call. */
export async function restoreDesktopAuthSession(): Promise<boolean> {
  return (await import('./desktopAuthRestore')).restoreDesktopAuthSession();
}
