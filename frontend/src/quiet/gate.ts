// What the notification runtime asks before it raises a native notification:
// is this alert held back by quiet hours? Held alerts are counted once per
// notification (a reconnect's replay repeats none), and when the span is over
// one notification sums them up.
//
// The span's end is looked at again at least every 30 s rather than trusted to
// one timer: page timers count elapsed time, so a clock set forward, a
// time-zone change or a machine that slept would otherwise move the end away
// from the timer.
import { translate, resolveTimeZone } from '@/i18n';
import { paths } from '@/paths';
import { sessionStore } from '@/session';
import { quietSpanAt, type QuietSpan } from './model';
import { alwaysAlertsFor, loadQuietHours, onQuietHoursChanged, quietHoursStore } from './store';

export const LONGEST_CHECK_MS = 30_000;
/** The centre's address carries at most this many of the held alerts, the newest. */
export const SUMMARY_LINK_LIMIT = 50;

export interface HeldAlert {
  notificationId: string;
  title: string;
  createdAt: string;
  arrivedAt: number;
}

export interface SummaryNotification {
  title: string;
  body: string;
  notificationId: string;
  openPath: string;
}

export interface QuietGateDeps {
  /** The monitor of a notification, asked only when some monitor is set to always alert. */
  monitorOf(notificationId: string): Promise<string | null>;
  /** Posts the summary as a native notification. */
  notify(summary: SummaryNotification): Promise<unknown>;
}

interface HeldEvent {
  notificationId: string;
  title: string;
  createdAt: string;
}

const systemClock = () => Date.now();
let clock: () => number = systemClock;
let deps: QuietGateDeps | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;
let unlistenSettings: (() => void) | null = null;
const held = new Map<string, HeldAlert>();

/** Lets tests move time; null puts the machine's clock back. */
export function setQuietClock(next: (() => number) | null): void {
  clock = next ?? systemClock;
}

function currentSpan(now: number): QuietSpan | null {
  const zone = resolveTimeZone(sessionStore.getState().user?.timeZone);
  return quietSpanAt(quietHoursStore.getState().settings, now, zone);
}

function disarm(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
}

function arm(): void {
  disarm();
  if (!deps || held.size === 0) return;
  const now = clock();
  const span = currentSpan(now);
  const wait = span ? Math.min(Math.max(span.end - now, 0), LONGEST_CHECK_MS) : 0;
  timer = setTimeout(check, wait);
}

function newest(alerts: readonly HeldAlert[]): HeldAlert {
  const time = (alert: HeldAlert) => {
    const created = Date.parse(alert.createdAt);
    return Number.isFinite(created) ? created : alert.arrivedAt;
  };
  return alerts.reduce((best, alert) => (time(alert) >= time(best) ? alert : best));
}

function summarise(now: number): void {
  const alerts = [...held.values()];
  held.clear();
  if (alerts.length === 0 || !deps) return;
  const latest = newest(alerts);
  // Newest arrival first: the map keeps arrival order.
  const ids = alerts
    .map((alert) => alert.notificationId)
    .reverse()
    .slice(0, SUMMARY_LINK_LIMIT);
  void deps
    .notify({
      title: translate('quiet.summaryTitle', { count: alerts.length }),
      body: latest.title,
      notificationId: `quiet-hours-${now}`,
      openPath: paths.notificationsOnly(ids),
    })
    .catch((error: unknown) => console.warn('[quietHours] the summary notification failed', error));
}

/** Sums the held alerts up once no span holds the present; otherwise looks again later. */
function check(): void {
  timer = null;
  if (!deps || held.size === 0) return;
  const now = clock();
  if (currentSpan(now)) {
    arm();
    return;
  }
  summarise(now);
}

export const quietGate = Object.freeze({
  start(given: QuietGateDeps): void {
    deps = given;
    void loadQuietHours();
    unlistenSettings ??= onQuietHoursChanged(check);
  },
  /** Forgets the held alerts without a summary: they belong to the session that ends. */
  stop(): void {
    deps = null;
    held.clear();
    disarm();
    unlistenSettings?.();
    unlistenSettings = null;
  },
  /** True when the alert is held back: no native notification, attention or flash for it. */
  async holds(event: HeldEvent): Promise<boolean> {
    await loadQuietHours();
    const given = deps;
    if (!given || !currentSpan(clock())) return false;
    const always = alwaysAlertsFor(quietHoursStore.getState());
    if (always.length > 0) {
      const monitorId = await given.monitorOf(event.notificationId).catch(() => null);
      if (monitorId !== null && always.includes(monitorId)) return false;
    }
    if (deps !== given) return false;
    if (!held.has(event.notificationId)) {
      held.set(event.notificationId, {
        notificationId: event.notificationId,
        title: event.title,
        createdAt: event.createdAt,
        arrivedAt: clock(),
      });
    }
    arm();
    return true;
  },
  heldCount(): number {
    return held.size;
  },
  /** Looks at the span now rather than at the next timer (tests, a woken machine). */
  check,
});
