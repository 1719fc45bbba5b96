// Quiet hours and the monitors that alert through them, kept in the shell's
// store file beside launch at login: both belong to this machine, not to the
// account on the service.
//
// "Always alert" is kept here too, per account, rather than as a field of the
// monitor on the service: it only means something against this machine's quiet
// hours, the service's monitor record is shared with every other client of the
// account (and, for official monitors, with every subscriber), and the service
// this client talks to in production knows no such field. Keyed by the account
// so that another account on the same machine starts with none.
import { create } from 'zustand';
import { DESKTOP_STORE_FILE, desktopStoreFile, isDesktopShell } from '@/desktop';
import { sessionStore } from '@/session';
import { DEFAULT_QUIET_HOURS, parseQuietHours, validateQuietHours, type QuietHours } from './model';

export const QUIET_HOURS_KEY = 'quietHours';
export const ALWAYS_ALERT_KEY = 'quietHours.alwaysAlert';

type AlwaysAlertByAccount = Record<string, string[]>;

export interface QuietHoursState {
  settings: QuietHours;
  /** Monitor ids per account id. */
  alwaysAlert: AlwaysAlertByAccount;
  loaded: boolean;
}

export const quietHoursStore = create<QuietHoursState>(() => ({
  settings: { ...DEFAULT_QUIET_HOURS, days: [...DEFAULT_QUIET_HOURS.days] },
  alwaysAlert: {},
  loaded: false,
}));

export const useQuietHours = quietHoursStore;

const file = () => desktopStoreFile(DESKTOP_STORE_FILE);

function parseAlwaysAlert(stored: unknown): AlwaysAlertByAccount {
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return {};
  const out: AlwaysAlertByAccount = {};
  for (const [account, ids] of Object.entries(stored as Record<string, unknown>)) {
    if (Array.isArray(ids)) out[account] = ids.filter((id): id is string => typeof id === 'string' && id !== '');
  }
  return out;
}

let loading: Promise<void> | null = null;

/** Reads both values from the shell's store once per page; a browser keeps the defaults. */
export function loadQuietHours(): Promise<void> {
  if (!isDesktopShell()) return Promise.resolve();
  loading ??= Promise.all([file().read(QUIET_HOURS_KEY), file().read(ALWAYS_ALERT_KEY)])
    .then(([settings, always]) => {
      quietHoursStore.setState({
        settings: parseQuietHours(settings),
        alwaysAlert: parseAlwaysAlert(always),
        loaded: true,
      });
    })
    .catch((error: unknown) => {
      // Unreadable settings leave quiet hours off: alerts keep arriving.
      console.warn('[quietHours] reading the desktop store failed', error);
      quietHoursStore.setState({ loaded: true });
      loading = null;
    });
  return loading;
}

const listeners = new Set<() => void>();

/** Called after every saved change, so that a span that ended by it is summed up at once. */
export function onQuietHoursChanged(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Stores the settings; rejects with the reason when they cannot be kept. */
export async function saveQuietHours(settings: QuietHours): Promise<QuietHours> {
  const refusal = validateQuietHours(settings);
  if (refusal) throw new QuietHoursRefused(refusal);
  const kept: QuietHours = { ...settings, days: [...settings.days].sort() };
  await file().write(QUIET_HOURS_KEY, kept);
  quietHoursStore.setState({ settings: kept });
  for (const listener of listeners) listener();
  return kept;
}

/** A refusal of the settings themselves (not of the store); `key` names the message. */
export class QuietHoursRefused extends Error {
  constructor(readonly key: NonNullable<ReturnType<typeof validateQuietHours>>) {
    super(`quiet hours refused: ${key}`);
  }
}

const accountId = () => sessionStore.getState().user?.id ?? '';

export function alwaysAlertsFor(state: QuietHoursState, account: string = accountId()): readonly string[] {
  return account ? (state.alwaysAlert[account] ?? []) : [];
}

/** Lets one monitor's alerts through quiet hours for the signed-in account, or stops doing so. */
export async function setAlwaysAlert(monitorId: string, on: boolean): Promise<void> {
  const account = accountId();
  if (!account) throw new Error('always alert: nobody is signed in');
  await loadQuietHours();
  const current = quietHoursStore.getState().alwaysAlert;
  const ids = new Set(current[account] ?? []);
  if (on) ids.add(monitorId);
  else ids.delete(monitorId);
  const next = { ...current };
  if (ids.size === 0) delete next[account];
  else next[account] = [...ids];
  await file().write(ALWAYS_ALERT_KEY, next);
  quietHoursStore.setState({ alwaysAlert: next });
}

/** For tests: forget what was read, so the next load reads the store again. */
export function resetQuietHoursForTests(): void {
  loading = null;
  listeners.clear();
  quietHoursStore.setState({
    settings: { ...DEFAULT_QUIET_HOURS, days: [...DEFAULT_QUIET_HOURS.days] },
    alwaysAlert: {},
    loaded: false,
  });
}
