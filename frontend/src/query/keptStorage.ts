import type { AsyncStorage } from '@tanstack/query-persist-client-core';

/** The bound of one account's kept answers, counted as the page holds text (two bytes a character). */
export const KEPT_BYTES = 20 * 1024 * 1024;

const ANSWERS = 'answers';
const INDEX = 'index';

export interface KeptEntry {
  key: string;
  bytes: number;
  /** `monitor:<id>` for what one monitor's screens read, `screens` for the rest. */
  group: string;
  /** When the answer was written. */
  at: number;
}

/** The group of a stored answer, from the query key inside its storage key (`<prefix>-<hash>`). */
export function groupOf(storageKey: string): string {
  const hash = storageKey.slice(storageKey.indexOf('-') + 1);
  try {
    const key: unknown = JSON.parse(hash);
    if (Array.isArray(key) && key[0] === 'monitors' && typeof key[1] === 'string' && key[1] !== 'list') {
      return `monitor:${key[1]}`;
    }
  } catch {
    // a key that is not a query hash belongs to no monitor
  }
  return 'screens';
}

/**
 * Which answers leave so that the rest fits in `bound`: whole monitors first,
 * the one read longest ago first, then single answers, oldest first. One
 * monitor's screens leave together, so a kept monitor is never half there.
 */
export function evictions(entries: readonly KeptEntry[], bound: number): string[] {
  let total = entries.reduce((sum, entry) => sum + entry.bytes, 0);
  if (total <= bound) return [];
  const out: string[] = [];
  const monitors = new Map<string, KeptEntry[]>();
  for (const entry of entries) {
    if (!entry.group.startsWith('monitor:')) continue;
    monitors.set(entry.group, [...(monitors.get(entry.group) ?? []), entry]);
  }
  const newest = (group: KeptEntry[]) => Math.max(...group.map((entry) => entry.at));
  const oldestFirst = [...monitors.values()].sort((a, b) => newest(a) - newest(b));
  for (const group of oldestFirst) {
    if (total <= bound) return out;
    for (const entry of group) {
      out.push(entry.key);
      total -= entry.bytes;
    }
  }
  const rest = entries.filter((entry) => !entry.group.startsWith('monitor:')).sort((a, b) => a.at - b.at);
  for (const entry of rest) {
    if (total <= bound) break;
    out.push(entry.key);
    total -= entry.bytes;
  }
  return out;
}

function done<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('IndexedDB request failed'));
  });
}

function finished(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error ?? new Error('IndexedDB transaction failed'));
    transaction.onabort = () => reject(transaction.error ?? new Error('IndexedDB transaction aborted'));
  });
}

/**
 * The storage of one account's kept answers in its own IndexedDB database.
 * Our own rather than a key-value library's: the bound needs a size index
 * beside the answers, written in the same transaction, and the connection
 * must close as soon as a sign-out asks to delete the database, or the
 * deletion would wait for the page to end. `writable` is asked before every
 * write, so nothing is written for an account that has left meanwhile.
 */
export function keptAnswerStorage(
  database: string,
  writable: () => boolean,
  bound: number = KEPT_BYTES,
): AsyncStorage<string> & { entries(): Promise<Array<[string, string]>> } {
  let connection: Promise<IDBDatabase> | null = null;

  function open(): Promise<IDBDatabase> {
    connection ??= new Promise<IDBDatabase>((resolve, reject) => {
      const request = indexedDB.open(database, 1);
      request.onupgradeneeded = () => {
        request.result.createObjectStore(ANSWERS);
        request.result.createObjectStore(INDEX, { keyPath: 'key' });
      };
      request.onsuccess = () => {
        const db = request.result;
        db.onversionchange = () => {
          db.close();
          connection = null;
        };
        resolve(db);
      };
      request.onerror = () => {
        connection = null;
        reject(request.error ?? new Error(`opening ${database} failed`));
      };
    });
    return connection;
  }

  return {
    async getItem(key) {
      const db = await open();
      const value = await done(db.transaction(ANSWERS).objectStore(ANSWERS).get(key));
      return typeof value === 'string' ? value : null;
    },
    async setItem(key, value) {
      if (!writable()) return;
      const db = await open();
      if (!writable()) return;
      const transaction = db.transaction([ANSWERS, INDEX], 'readwrite');
      const answers = transaction.objectStore(ANSWERS);
      const index = transaction.objectStore(INDEX);
      answers.put(value, key);
      index.put({ key, bytes: value.length * 2, group: groupOf(key), at: Date.now() } satisfies KeptEntry);
      const all = (await done(index.getAll())) as KeptEntry[];
      for (const leaving of evictions(all, bound)) {
        answers.delete(leaving);
        index.delete(leaving);
      }
      await finished(transaction);
    },
    async removeItem(key) {
      const db = await open();
      const transaction = db.transaction([ANSWERS, INDEX], 'readwrite');
      transaction.objectStore(ANSWERS).delete(key);
      transaction.objectStore(INDEX).delete(key);
      await finished(transaction);
    },
    async entries() {
      const db = await open();
      const store = db.transaction(ANSWERS).objectStore(ANSWERS);
      const [keys, values] = await Promise.all([done(store.getAllKeys()), done(store.getAll())]);
      return keys.map((key, i) => [String(key), values[i] as string]);
    },
  };
}
