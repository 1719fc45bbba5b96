// The screens' last answers are kept on this machine in one IndexedDB
// database per account (the frame's query client writes them). Forgetting an
// account is deleting its database: no record of one account can then be
// read under another's name, and nothing of it outlives the session.
const PREFIX = 'norvale-kept-answers:';

export function keptAnswersDatabase(userId: string): string {
  return PREFIX + userId;
}

function idb(): IDBFactory | null {
  return typeof indexedDB === 'undefined' ? null : indexedDB;
}

/** Deletes the kept answers of one account; an open connection closes itself on the deletion's request. */
export function forgetKeptAnswers(userId: string): void {
  try {
    idb()?.deleteDatabase(keptAnswersDatabase(userId));
  } catch {
    // storage failures are ignored everywhere
  }
}

/** Deletes the kept answers of every account but `userId` (a switch, or a session lost without a sign-out). */
export function forgetOtherAccounts(userId: string): void {
  const factory = idb();
  if (!factory || typeof factory.databases !== 'function') return;
  factory.databases().then(
    (found) => {
      for (const { name } of found) {
        if (name?.startsWith(PREFIX) && name !== keptAnswersDatabase(userId)) factory.deleteDatabase(name);
      }
    },
    () => {},
  );
}
