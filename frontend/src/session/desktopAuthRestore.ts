// Shell only, and loaded separately: reconciles the web view's stored session
// with the copy in the shell's secure storage, which wins when they disagree.
import { desktopBridge, isDesktopShell } from '@/desktop';
import {
  SESSION_STORAGE_KEY,
  parseSessionRecord,
  readLocalRecordText,
  writeLocalRecordText,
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

  if (secure && secureText !== null) {
    if (secure.token !== current.token || secure.user.id !== current.user?.id) {
      writeLocalRecordText(secureText);
      adopt(secure);
    } else if (!local) {
      writeLocalRecordText(secureText);
    }
    return true;
  }
  if (local && localText !== null) {
    await desktopBridge.secureStorageSet(SESSION_STORAGE_KEY, localText);
    if (!sessionStore.getState().token) adopt(local);
    return true;
  }
  return false;
}
