/** Local storage key holding the end of a "Later" as milliseconds since the epoch. */
export const SNOOZE_STORAGE_KEY = 'norvale_client_update_snooze_until';

/** Service checks closer together than this are skipped unless forced. */
export const CHECK_INTERVAL_MS = 600_000;

const HOUR_MS = 3_600_000;

export type UpdateStatus = 'none' | 'soft' | 'force';

/** The answer of GET /app/client-update. */
export interface ClientUpdateInfo {
  status: UpdateStatus;
  latestVersion: string;
  releaseNotes?: string;
  storeUrl?: string;
  softSnoozeHours?: number;
}

export interface CheckOptions {
  forceNetwork: boolean;
  ignoreSnooze: boolean;
  notifyIfLatest: boolean;
}

export const CHECK_ON_MOUNT: CheckOptions = { forceNetwork: true, ignoreSnooze: false, notifyIfLatest: false };
export const CHECK_ON_VISIBLE: CheckOptions = { forceNetwork: false, ignoreSnooze: false, notifyIfLatest: false };
export const CHECK_MANUAL: CheckOptions = { forceNetwork: true, ignoreSnooze: true, notifyIfLatest: true };

/** Whether the 10-minute limit lets a check go to the service now. */
export function checkDue(options: CheckOptions, lastCheckAt: number, now: number): boolean {
  return options.forceNetwork || now - lastCheckAt >= CHECK_INTERVAL_MS;
}

/** "Later": at least an hour; 24 hours when the service names none or 0. */
export function snoozeUntil(now: number, softSnoozeHours: number | undefined): number {
  const named = typeof softSnoozeHours === 'number' && Number.isFinite(softSnoozeHours) ? softSnoozeHours : 0;
  const hours = Math.max(1, named === 0 ? 24 : named);
  return now + hours * HOUR_MS;
}

export function readSnoozeUntil(): number | null {
  try {
    const stored = window.localStorage.getItem(SNOOZE_STORAGE_KEY);
    if (stored === null) return null;
    const value = Number(stored);
    return Number.isFinite(value) ? value : null;
  } catch {
    return null;
  }
}

export function writeSnoozeUntil(until: number): void {
  try {
    window.localStorage.setItem(SNOOZE_STORAGE_KEY, String(until));
  } catch {
    // Storage failures are ignored: the update simply comes back sooner.
  }
}

/** A soft update stays quiet while a stored "Later" has not run out, unless the check was manual. */
export function snoozed(info: ClientUpdateInfo, options: CheckOptions, now: number, until: number | null): boolean {
  return info.status === 'soft' && !options.ignoreSnooze && until !== null && until > now;
}

/** Download percent from the counted bytes; none while the length is unknown (the bar pulses). */
export function downloadPercent(downloaded: number, total: number): number | null {
  if (!(total > 0)) return null;
  return Math.min(100, Math.round((downloaded * 100) / total));
}

export type UpdatePhase = 'prompt' | 'downloading' | 'installing' | 'failed';

export interface ProgressView {
  labelKey: 'clientUpdate.installing' | 'clientUpdate.progress' | 'clientUpdate.downloading';
  widthPercent: number;
  pulsing: boolean;
}

export function progressView(phase: UpdatePhase, percent: number | null): ProgressView | null {
  if (phase === 'installing') return { labelKey: 'clientUpdate.installing', widthPercent: 100, pulsing: false };
  if (phase !== 'downloading') return null;
  if (percent === null) return { labelKey: 'clientUpdate.downloading', widthPercent: 35, pulsing: true };
  return { labelKey: 'clientUpdate.progress', widthPercent: Math.max(2, Math.min(100, percent)), pulsing: false };
}

/** Whether a valid service answer has text worth showing. */
export function trimmedOrNull(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
}
