// Keeps the demo alive: at a configurable pace one new item arrives for a monitor that
// someone receives, goes through the gate, and — when it wakes — becomes a development
// update and live notifications.
import type { AppContext } from '../context.ts';
import { mathRng, pick, type Rng } from './content.ts';
import { getMonitorRow, type MonitorRow } from './monitors.ts';
import { refreshBrief } from './brief.ts';
import { ingestItem, type IngestResult, type Quality } from './ingest.ts';
import { emitNotification } from './notifications.ts';

export class Simulator {
  private timer: NodeJS.Timeout | undefined;

  constructor(
    private readonly app: AppContext,
    private readonly rng: Rng = mathRng,
  ) {}

  start(): void {
    const interval = this.app.settings.simulatorIntervalMs;
    if (interval <= 0 || this.timer) return;
    this.timer = setInterval(() => {
      try {
        this.tick();
      } catch (error) {
        this.app.log(`[simulator] tick failed: ${(error as Error).message}`);
      }
    }, interval);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = undefined;
  }

  /** Ready monitors whose output reaches at least one person. */
  candidates(): MonitorRow[] {
    return this.app.repos.monitors.listReceived();
  }

  /** One arrival; for a given monitor when asked, else a random receiving monitor. */
  tick(monitorId?: string): IngestResult | undefined {
    const monitor = monitorId ? getMonitorRow(this.app, monitorId) : undefined;
    const list = monitor ? [monitor] : this.candidates();
    if (list.length === 0) return undefined;
    const target = pick(this.rng, list);
    const roll = this.rng.next();
    const wakeRatio = this.app.settings.simulatorWakeRatio;
    const quality: Quality = roll < wakeRatio ? 'strong' : this.rng.next() < 0.5 ? 'weak' : 'noise';
    const now = new Date();
    const result = this.app.db.transaction(() => {
      const outcome = ingestItem(this.app, target, { rng: this.rng, at: now, quality });
      if (outcome.finalAction === 'wake') {
        outcome.notificationIds.push(
          ...refreshBrief(this.app, getMonitorRow(this.app, target.id)!, now, { notify: true }),
        );
      }
      return outcome;
    })();
    // Emit only after the transaction committed, so a client that reacts at once finds the record.
    for (const id of result.notificationIds) emitNotification(this.app, id);
    this.app.log(
      `[simulator] ${target.title}: ${result.finalAction}${result.notificationIds.length ? `, ${result.notificationIds.length} notification(s)` : ''}`,
    );
    return result;
  }
}
