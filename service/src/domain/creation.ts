// Creating a monitor from one sentence. The record is written at once; the pipeline
// then moves through its steps as time passes (one step per `createStepMs`), so that a
// client polling the status sees every step, and a restart resumes where time says.
import type { AppContext } from '../context.ts';
import { newId } from '../security.ts';
import {
  defaultCriteria,
  describeTopic,
  isMeaningfulTopic,
  makeRng,
  sourcesFor,
  storyFromTopic,
  titleFromTopic,
  topicLang,
  type Rng,
} from './content.ts';
import { getMonitorRow, storyOf, type MonitorRow } from './monitors.ts';
import { refreshBrief } from './brief.ts';
import { ingestItem, type Quality } from './ingest.ts';

export const TOPIC_NOT_MEANINGFUL = 'topic_not_meaningful';

export const CREATE_STEPS = [
  'understand',
  'describe',
  'sources',
  'embedding',
  'saving',
  'backfill',
  'bootstrap',
  'done',
] as const;

// Told to the owner's sockets the moment a creation ends, so that a client
// following it asks for the status now rather than at its next poll.
export const CREATION_ENDED = 'monitor.creation.ended';

export function createMonitor(app: AppContext, ownerId: string, topic: string): MonitorRow {
  const id = newId();
  const now = new Date().toISOString();
  app.repos.monitors.insertProcessing({
    id,
    ownerId,
    topic,
    lang: topicLang(topic),
    title: titleFromTopic(topic),
    now,
  });
  return getMonitorRow(app, id)!;
}

/** Backfilled history: `perDay` arriving items a day, spread evenly from `from` to `to`. */
export function backfill(
  app: AppContext,
  monitor: MonitorRow,
  rng: Rng,
  range: { from: Date; to: Date },
  perDay: number,
  notify: boolean,
  readBefore?: Date,
): void {
  const start = range.from.getTime();
  const span = range.to.getTime() - start - 60_000;
  const total = Math.max(1, Math.round((span / 86400_000) * perDay));
  for (let i = 0; i < total; i += 1) {
    const at = new Date(start + ((i + rng.next()) / total) * span);
    const roll = rng.next();
    const quality: Quality = roll < 0.3 ? 'strong' : roll < 0.65 ? 'weak' : 'noise';
    ingestItem(app, monitor, { rng, at, quality, backfill: !notify && quality === 'strong', notify, readBefore });
  }
}

function finish(app: AppContext, row: MonitorRow, now: Date): void {
  const fresh = getMonitorRow(app, row.id)!;
  const rng = makeRng(parseInt(row.id.slice(0, 8), 16));
  backfill(app, fresh, rng, { from: new Date(now.getTime() - 14 * 86400_000), to: now }, 4, false);
  refreshBrief(app, fresh, now);
  const developments = app.repos.developments.count(row.id);
  const catchUp = app.settings.baselineCatchUpMs;
  const baseline = developments === 0 ? 'empty' : catchUp > 0 ? 'limited' : 'complete';
  app.repos.monitors.markReady(row.id, baseline, new Date(now.getTime() + catchUp).toISOString(), now.toISOString());
}

// Lets tests and demonstrations reach the failure path end to end: the topics
// that carry the configured marker fail once their baseline backfill starts.
function failsOnPurpose(app: AppContext, topic: string): boolean {
  const marker = app.settings.createFailMarker.toLowerCase();
  return marker !== '' && topic.toLowerCase().includes(marker);
}

/** Moves one monitor forward to the step that the elapsed time calls for. */
export function advanceCreation(app: AppContext, id: string, now: Date = new Date()): void {
  const row = getMonitorRow(app, id);
  if (!row || row.create_status !== 'processing') return;
  const elapsed = now.getTime() - Date.parse(row.create_started_at);
  const target = Math.min(CREATE_STEPS.length - 1, Math.floor(elapsed / app.settings.createStepMs));
  let index = CREATE_STEPS.indexOf(row.create_step as (typeof CREATE_STEPS)[number]);
  if (index < 0) index = 0;
  const nowIso = now.toISOString();
  const monitors = app.repos.monitors;
  const tx = app.db.transaction((): 'ready' | 'failed' | null => {
    while (index < target) {
      index += 1;
      const step = CREATE_STEPS[index];
      if (step === 'describe') {
        if (!isMeaningfulTopic(row.topic)) {
          monitors.markFailed(row.id, TOPIC_NOT_MEANINGFUL, nowIso);
          return 'failed';
        }
      }
      if (step === 'sources') {
        const story = storyFromTopic(row.topic);
        monitors.setUnderstanding(row.id, {
          story: JSON.stringify(story),
          description: describeTopic(row.topic, story),
          entities: JSON.stringify(story.entities.map((e) => e[story.lang])),
          keywords: JSON.stringify(story.keywords.map((k) => k[story.lang])),
          criteriaPromptDefault: defaultCriteria(story, row.title),
        });
      }
      if (step === 'embedding') {
        const story = storyOf(getMonitorRow(app, row.id)!);
        const pool = sourcesFor(story.lang);
        const rng = makeRng(parseInt(row.id.slice(-8), 16));
        const chosen = pool.filter(() => rng.next() < 0.6).slice(0, 4);
        const sources = chosen.length > 0 ? chosen : pool.slice(0, 2);
        const hints: string[] = [];
        if (story.keywords.length <= 1) hints.push('topic_may_be_narrow');
        if (chosen.length === 0) hints.push('sources_from_search_only');
        monitors.setSources(row.id, JSON.stringify(sources.map((s) => s.id)), JSON.stringify(hints));
      }
      if (step === 'backfill' && failsOnPurpose(app, row.topic)) {
        monitors.markFailed(row.id, 'backfill_failed', nowIso, step);
        return 'failed';
      }
      if (step === 'done') {
        finish(app, row, now);
        return 'ready';
      }
      monitors.setStep(row.id, step, nowIso);
    }
    return null;
  });
  const ended = tx();
  // Only once committed: a client that hears it must find the ending status.
  if (ended !== null && row.owner_id !== null)
    app.realtime.emitToUser(row.owner_id, CREATION_ENDED, { monitorId: row.id, createStatus: ended });
}

/** Moves every creation forward and lets caught-up baselines become complete. */
export function advanceAll(app: AppContext, now: Date = new Date()): void {
  const monitors = app.repos.monitors;
  for (const id of monitors.processingIds()) advanceCreation(app, id, now);
  monitors.completeBaselines(now.toISOString());
}

export class CreationTicker {
  private timer: NodeJS.Timeout | undefined;

  constructor(private readonly app: AppContext) {}

  start(): void {
    const period = Math.max(50, Math.min(1000, Math.floor(this.app.settings.createStepMs / 2)));
    this.timer = setInterval(() => {
      try {
        advanceAll(this.app);
      } catch (error) {
        this.app.log(`[creation] advancing failed: ${(error as Error).message}`);
      }
    }, period);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = undefined;
  }
}
