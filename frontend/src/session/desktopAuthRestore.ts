// Shell only, and loaded separately: reconciles the web view's stored session
// with the copy in the shell's secure storage, which wins when they disagree.
import { desktopBridge, isDesktopShell } from '@/desktop';
import {
  SESSION_STORAGE_KEY,
  parseSessionRecord,
  readLocalRecordText,
  removeLocalRecord,
  type SessionRecord,
} from './sessionRecord';
import { sessionStore } from './sessionStore';

function adopt(record: SessionRecord): void {
  // The record's own impersonation flag comes along: a restored administrator
  // session must keep the restrictions of an impersonation.
  sessionStore.setState({
    token: record.token,
    user: record.user,
    impersonation: record.impersonation === true,
  });
}

export async function restoreDesktopAuthSession(): Promise<boolean> {
  if (!isDesktopShell()) return false;
  const localText = readLocalRecordText();
  const local = parseSessionRecord(localText);
  const secureText = await desktopBridge.secureStorageGet(SESSION_STORAGE_KEY);
  const secure = parseSessionRecord(secureText);
  const current = sessionStore.getState();

  // The token rests in the keyring only: a copy in local storage (a plain
  // file in the profile, written by earlier versions) goes once the keyring
  // holds the session.
  if (secure && secureText !== null) {
    removeLocalRecord();
    if (secure.token !== current.token || secure.user.id !== current.user?.id) adopt(secure);
    return true;
  }
  if (local && localText !== null) {
    if (await desktopBridge.secureStorageSet(SESSION_STORAGE_KEY, localText)) removeLocalRecord();
    if (!sessionStore.getState().token) adopt(local);
    return true;
  }
  return false;
}
