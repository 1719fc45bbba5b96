import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { desktopBridge, isDesktopShell } from '@/desktop';
import {
  SESSION_STORAGE_KEY,
  buildRecord,
  normalizeUser,
  parseSessionRecord,
  readLocalRecordText,
  removeLocalRecord,
  writeLocalRecordText,
  type ServiceUser,
  type SessionUser,
} from './sessionRecord';
import { forgetKeptAnswers, forgetOtherAccounts } from './keptAnswers';

export interface SessionState {
  token: string | null;
  user: SessionUser | null;
  impersonation: boolean;
  setSession(token: string, user: ServiceUser | SessionUser, impersonation?: boolean): void;
  patchUser(fields: Partial<SessionUser>): void;
  clear(): void;
  hydrate(): void;
}

type SessionFields = Pick<SessionState, 'token' | 'user' | 'impersonation'>;

const SIGNED_OUT: SessionFields = { token: null, user: null, impersonation: false };

function storedSession(): SessionFields {
  const record = parseSessionRecord(readLocalRecordText());
  if (!record) return SIGNED_OUT;
  return { token: record.token, user: record.user, impersonation: record.impersonation === true };
}

function persist(token: string, user: SessionUser, impersonation: boolean): void {
  const recordText = JSON.stringify(buildRecord(token, user, impersonation));
  if (isDesktopShell()) {
    // Inside the shell the token rests in the keyring and in this page's
    // memory only: local storage is a plain file in the profile.
    removeLocalRecord();
    void desktopBridge.secureStorageSet(SESSION_STORAGE_KEY, recordText).catch(() => {});
    return;
  }
  writeLocalRecordText(recordText);
}

export const sessionStore = createStore<SessionState>()((set, get) => ({
  ...storedSession(),
  setSession(token, user, impersonation) {
    const normalized = normalizeUser(user);
    const flag = impersonation === true;
    if (get().user?.id !== normalized.id) forgetOtherAccounts(normalized.id);
    persist(token, normalized, flag);
    set({ token, user: normalized, impersonation: flag });
  },
  patchUser(fields) {
    const { token, user, impersonation } = get();
    if (!token || !user) return;
    const merged = normalizeUser({ ...user, ...fields });
    persist(token, merged, impersonation);
    set({ user: merged });
  },
  clear() {
    const userId = get().user?.id;
    if (userId) forgetKeptAnswers(userId);
    removeLocalRecord();
    if (isDesktopShell()) void desktopBridge.secureStorageRemove(SESSION_STORAGE_KEY).catch(() => {});
    set(SIGNED_OUT);
  },
  hydrate() {
    // Inside the shell the session in memory is the one kept (local storage
    // holds at most an old copy, which the desktop start-up moves away).
    if (isDesktopShell()) return;
    set(storedSession());
  },
}));

export function useSession<T>(selector: (state: SessionState) => T): T {
  return useStore(sessionStore, selector);
}
