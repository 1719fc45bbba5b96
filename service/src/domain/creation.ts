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

export const CREATE_STEPS = ['understand', 'describe', 'sources', 'embedding', 'saving', 'backfill', 'bootstrap', 'done'] as const;

export function createMonitor(app: AppContext, ownerId: string, topic: string): MonitorRow {
  const id = newId();
  const now = new Date().toISOString();
  app.db
    .prepare(
      `INSERT INTO monitors (id, owner_id, is_official, topic, lang, title, create_status, create_step, create_started_at,
        baseline_status, created_at, updated_at)
       VALUES (?, ?, 0, ?, ?, ?, 'processing', 'understand', ?, 'pending', ?, ?)`,
    )
    .run(id, ownerId, topic, topicLang(topic), titleFromTopic(topic), now, now, now);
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
  const developments = (app.db.prepare('SELECT COUNT(*) AS n FROM developments WHERE monitor_id = ?').get(row.id) as { n: number }).n;
  const catchUp = app.settings.baselineCatchUpMs;
  const baseline = developments === 0 ? 'empty' : catchUp > 0 ? 'limited' : 'complete';
  app.db
    .prepare(
      `UPDATE monitors SET create_status = 'ready', create_step = 'done', baseline_status = ?, baseline_done_at = ?, updated_at = ? WHERE id = ?`,
    )
    .run(baseline, new Date(now.getTime() + catchUp).toISOString(), now.toISOString(), row.id);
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
  const tx = app.db.transaction(() => {
    while (index < target) {
      index += 1;
      const step = CREATE_STEPS[index];
      if (step === 'describe') {
        if (!isMeaningfulTopic(row.topic)) {
          app.db
            .prepare(`UPDATE monitors SET create_status = 'failed', create_error = ?, updated_at = ? WHERE id = ?`)
            .run(TOPIC_NOT_MEANINGFUL, nowIso, row.id);
          return;
        }
      }
      if (step === 'sources') {
        const story = storyFromTopic(row.topic);
        app.db
          .prepare(
            `UPDATE monitors SET story = ?, description = ?, entities = ?, keywords = ?, criteria_prompt_default = ? WHERE id = ?`,
          )
          .run(
            JSON.stringify(story),
            describeTopic(row.topic, story),
            JSON.stringify(story.entities.map((e) => e[story.lang])),
            JSON.stringify(story.keywords.map((k) => k[story.lang])),
            defaultCriteria(story, row.title),
            row.id,
          );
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
        app.db
          .prepare('UPDATE monitors SET source_ids = ?, create_hints = ? WHERE id = ?')
          .run(JSON.stringify(sources.map((s) => s.id)), JSON.stringify(hints), row.id);
      }
      if (step === 'backfill' && failsOnPurpose(app, row.topic)) {
        app.db
          .prepare(`UPDATE monitors SET create_status = 'failed', create_step = ?, create_error = 'backfill_failed', updated_at = ? WHERE id = ?`)
          .run(step, nowIso, row.id);
        return;
      }
      if (step === 'done') {
        finish(app, row, now);
        return;
      }
      app.db.prepare('UPDATE monitors SET create_step = ?, updated_at = ? WHERE id = ?').run(step, nowIso, row.id);
    }
  });
  tx();
}

/** Moves every creation forward and lets caught-up baselines become complete. */
export function advanceAll(app: AppContext, now: Date = new Date()): void {
  const processing = app.db.prepare("SELECT id FROM monitors WHERE create_status = 'processing'").all() as Array<{ id: string }>;
  for (const { id } of processing) advanceCreation(app, id, now);
  app.db
    .prepare("UPDATE monitors SET baseline_status = 'complete' WHERE baseline_status = 'limited' AND baseline_done_at <= ?")
    .run(now.toISOString());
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
