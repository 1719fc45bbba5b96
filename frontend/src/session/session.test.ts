import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const shell = vi.hoisted(() => ({
  inShell: false,
  secure: new Map<string, string>(),
  failSecure: false,
}));

vi.mock('@/desktop', () => ({
  isDesktopShell: () => shell.inShell,
  desktopBridge: {
    async secureStorageGet(key: string) {
      if (shell.failSecure) return null;
      return shell.secure.get(key) ?? null;
    },
    async secureStorageSet(key: string, value: string) {
      if (shell.failSecure) return false;
      shell.secure.set(key, value);
      return true;
    },
    async secureStorageRemove(key: string) {
      shell.secure.delete(key);
      return true;
    },
  },
}));

const user = {
  id: 'u1',
  email: 'a@example.org',
  username: 'Ann',
  role: 'user',
  timeZone: 'Europe/Paris',
  locale: 'ja',
};
const record = (token: string, u: object = user, extra: object = {}) => JSON.stringify({ token, user: u, ...extra });

async function load() {
  vi.resetModules();
  return import('./index');
}

beforeEach(() => {
  localStorage.clear();
  shell.inShell = false;
  shell.secure.clear();
  shell.failSecure = false;
});
afterEach(() => vi.restoreAllMocks());

describe('stored record validation', () => {
  it.each([
    ['complete', record('t'), true],
    ['phone without e-mail', record('t', { id: 'u', username: 'A', phone: '13800000000' }), true],
    ['neither e-mail nor phone', record('t', { id: 'u', username: 'A' }), false],
    ['empty e-mail, no phone', record('t', { id: 'u', username: 'A', email: '' }), false],
    ['no username', record('t', { id: 'u', email: 'a@b.c' }), false],
    ['empty token', record('', user), false],
    ['no user id', record('t', { username: 'A', email: 'a@b.c' }), false],
    ['not JSON', '{token:', false],
    ['JSON null', 'null', false],
    ['missing', null, false],
  ])('%s', async (_name, stored, valid) => {
    const { parseSessionRecord } = await load();
    expect(parseSessionRecord(stored) !== null).toBe(valid);
  });

  it('treats an invalid stored record as signed out without deleting it', async () => {
    localStorage.setItem('norvale_auth', record('t', { id: 'u', username: 'A' }));
    const { sessionStore } = await load();
    expect(sessionStore.getState().token).toBeNull();
    expect(localStorage.getItem('norvale_auth')).not.toBeNull();
  });
});

describe('normalisation', () => {
  it('stores a valid zone and one of the four languages, and takes _id when id is missing', async () => {
    const { sessionStore } = await load();
    sessionStore.getState().setSession('tok', {
      _id: 'mongo-1',
      username: 'B',
      phone: '13800000000',
      timeZone: 'Mars/Base',
      locale: 'zh-Hant',
    });
    const stored = JSON.parse(localStorage.getItem('norvale_auth')!);
    expect(stored).toEqual({
      token: 'tok',
      user: { id: 'mongo-1', username: 'B', phone: '13800000000', timeZone: 'Asia/Shanghai', locale: 'zh-CN' },
    });
    expect(sessionStore.getState().user?.timeZone).toBe('Asia/Shanghai');
  });
});

describe('sessionStore', () => {
  it('starts from the stored record before anything renders', async () => {
    localStorage.setItem('norvale_auth', record('t1', user, { impersonation: true }));
    const { sessionStore } = await load();
    expect(sessionStore.getState()).toMatchObject({ token: 't1', impersonation: true, user: { id: 'u1' } });
  });

  it('writes impersonation only when the flag is exactly true, and a later sign-in ends it', async () => {
    const { sessionStore } = await load();
    const s = sessionStore.getState();
    s.setSession('t1', user, true);
    expect(JSON.parse(localStorage.getItem('norvale_auth')!).impersonation).toBe(true);
    s.setSession('t2', user);
    expect(localStorage.getItem('norvale_auth')).not.toContain('impersonation');
    expect(sessionStore.getState().impersonation).toBe(false);
  });

  it('patches the user only while signed in, keeping token and flag', async () => {
    const { sessionStore } = await load();
    sessionStore.getState().patchUser({ username: 'X' });
    expect(sessionStore.getState().user).toBeNull();
    expect(localStorage.getItem('norvale_auth')).toBeNull();

    sessionStore.getState().setSession('t1', user, true);
    sessionStore.getState().patchUser({ username: 'Zed', locale: 'fr' as never });
    expect(JSON.parse(localStorage.getItem('norvale_auth')!)).toMatchObject({
      token: 't1',
      impersonation: true,
      user: { username: 'Zed', locale: 'en', email: 'a@example.org' },
    });
  });

  it('keeps the token in the secure storage and memory only inside the shell, and removes it on sign-out', async () => {
    shell.inShell = true;
    localStorage.setItem('norvale_auth', record('old'));
    const { sessionStore } = await load();
    sessionStore.getState().setSession('t1', user);
    await vi.waitFor(() => expect(JSON.parse(shell.secure.get('norvale_auth')!).token).toBe('t1'));
    expect(localStorage.getItem('norvale_auth')).toBeNull();
    // A re-read of the stored session keeps the one in memory.
    sessionStore.getState().hydrate();
    expect(sessionStore.getState().token).toBe('t1');
    sessionStore.getState().patchUser({ username: 'Zed' });
    await vi.waitFor(() => expect(JSON.parse(shell.secure.get('norvale_auth')!).user.username).toBe('Zed'));
    expect(localStorage.getItem('norvale_auth')).toBeNull();
    sessionStore.getState().clear();
    expect(localStorage.getItem('norvale_auth')).toBeNull();
    await vi.waitFor(() => expect(shell.secure.has('norvale_auth')).toBe(false));
    expect(sessionStore.getState()).toMatchObject({ token: null, user: null, impersonation: false });
  });

  it('hydrate re-reads the stored record', async () => {
    const { sessionStore } = await load();
    localStorage.setItem('norvale_auth', record('t9'));
    sessionStore.getState().hydrate();
    expect(sessionStore.getState().token).toBe('t9');
    localStorage.removeItem('norvale_auth');
    sessionStore.getState().hydrate();
    expect(sessionStore.getState().token).toBeNull();
  });
});

describe('restoreDesktopAuthSession', () => {
  it('answers false outside the shell and touches nothing', async () => {
    shell.secure.set('norvale_auth', record('sec'));
    const { restoreDesktopAuthSession, sessionStore } = await load();
    expect(await restoreDesktopAuthSession()).toBe(false);
    expect(sessionStore.getState().token).toBeNull();
  });

  it('adopts the secure copy when local storage was cleared', async () => {
    shell.inShell = true;
    const secureText = record('sec', user, { impersonation: true });
    shell.secure.set('norvale_auth', secureText);
    const { restoreDesktopAuthSession, sessionStore } = await load();
    expect(await restoreDesktopAuthSession()).toBe(true);
    expect(localStorage.getItem('norvale_auth')).toBeNull();
    expect(sessionStore.getState()).toMatchObject({ token: 'sec', impersonation: true, user: { id: 'u1' } });
  });

  it('lets the secure copy win when the two disagree', async () => {
    shell.inShell = true;
    localStorage.setItem('norvale_auth', record('local'));
    shell.secure.set('norvale_auth', record('sec', { ...user, id: 'u2' }));
    const { restoreDesktopAuthSession, sessionStore } = await load();
    expect(sessionStore.getState().token).toBe('local');
    expect(await restoreDesktopAuthSession()).toBe(true);
    expect(sessionStore.getState()).toMatchObject({ token: 'sec', user: { id: 'u2' } });
    expect(localStorage.getItem('norvale_auth')).toBeNull();
  });

  it('leaves an equal session in memory alone and removes the local copy', async () => {
    shell.inShell = true;
    localStorage.setItem('norvale_auth', record('same'));
    const { restoreDesktopAuthSession, sessionStore } = await load();
    shell.secure.set('norvale_auth', record('same'));
    const setState = vi.spyOn(sessionStore, 'setState');
    expect(await restoreDesktopAuthSession()).toBe(true);
    expect(localStorage.getItem('norvale_auth')).toBeNull();
    expect(setState).not.toHaveBeenCalled();
  });

  it('copies a valid local record into an empty secure storage', async () => {
    shell.inShell = true;
    localStorage.setItem('norvale_auth', record('local'));
    shell.secure.set('norvale_auth', 'garbage');
    const { restoreDesktopAuthSession, sessionStore } = await load();
    expect(await restoreDesktopAuthSession()).toBe(true);
    expect(shell.secure.get('norvale_auth')).toBe(record('local'));
    expect(localStorage.getItem('norvale_auth')).toBeNull();
    expect(sessionStore.getState().token).toBe('local');
  });

  it('keeps the local copy when the secure storage refuses it', async () => {
    shell.inShell = true;
    localStorage.setItem('norvale_auth', record('local'));
    const { restoreDesktopAuthSession, sessionStore } = await load();
    shell.failSecure = true;
    expect(await restoreDesktopAuthSession()).toBe(true);
    expect(localStorage.getItem('norvale_auth')).toBe(record('local'));
    expect(sessionStore.getState().token).toBe('local');
  });

  it('adopts the local record when the store was emptied meanwhile', async () => {
    shell.inShell = true;
    const { restoreDesktopAuthSession, sessionStore } = await load();
    localStorage.setItem('norvale_auth', record('late'));
    expect(sessionStore.getState().token).toBeNull();
    expect(await restoreDesktopAuthSession()).toBe(true);
    expect(sessionStore.getState().token).toBe('late');
  });

  it('answers false when neither storage holds a valid record, also when the secure storage fails', async () => {
    shell.inShell = true;
    localStorage.setItem('norvale_auth', record('t', { id: 'u', username: 'A' }));
    const { restoreDesktopAuthSession, sessionStore } = await load();
    shell.failSecure = true;
    expect(await restoreDesktopAuthSession()).toBe(false);
    expect(sessionStore.getState().token).toBeNull();
  });
});
