// The rolling weekly brief of a monitor and the monitor update it raises when the
// situation turns.
import type { AppContext } from '../context.ts';
import type { MovedDevelopment } from '../repositories/developments.ts';
import { newId } from '../security.ts';
import { storyOf, type MonitorRow } from './monitors.ts';
import { readAtFor, recipients, writeNotification } from './notifications.ts';

type BriefDevelopment = MovedDevelopment;

const HOUR_MS = 3600_000;
/** The brief's rolling window. */
const WINDOW_HOURS = 168;
/** A week with at least this many new developments, and at least ESCALATION_FACTOR times last week's, escalates. */
const ESCALATION_MIN = 2;
const ESCALATION_FACTOR = 2;
/** The brief names at most this many developments in paragraphs, and this many as key changes. */
const PARAGRAPH_DEVELOPMENTS = 4;
const KEY_CHANGES = 3;

const CHANGE_TEXT: Record<string, { en: string; zh: string; severity: string }> = {
  escalation: { en: 'The situation is escalating', zh: '事态升级', severity: 'high' },
  de_escalation: { en: 'The situation is calming down', zh: '事态降温', severity: 'low' },
};

/**
 * Recomputes the rolling weekly brief. With `notify`, a change of the situation to
 * escalation or de-escalation raises a general monitor update for everyone who receives
 * the monitor; the ids of those notifications are answered.
 */
export function refreshBrief(
  app: AppContext,
  monitor: MonitorRow,
  now: Date = new Date(),
  options: { notify?: boolean; readBefore?: Date } = {},
): string[] {
  const lang = storyOf(monitor).lang;
  const weekAgo = new Date(now.getTime() - WINDOW_HOURS * HOUR_MS).toISOString();
  const twoWeeksAgo = new Date(now.getTime() - 2 * WINDOW_HOURS * HOUR_MS).toISOString();
  const dayAgo = new Date(now.getTime() - 24 * HOUR_MS).toISOString();
  const nowIso = now.toISOString();
  const developmentsTable = app.repos.developments;
  const briefs = app.repos.briefs;
  const developments: BriefDevelopment[] = developmentsTable.movedBetween(monitor.id, weekAgo, nowIso);
  const thisWeek = developments.filter((d) => d.created_at > weekAgo).length;
  const lastWeek = developmentsTable.countCreatedBetween(monitor.id, twoWeeksAgo, weekAgo);
  const today = developments.filter((d) => d.created_at > dayAgo).length;
  let changeType: string;
  if (thisWeek === 0) changeType = 'no_change';
  else if (thisWeek >= Math.max(ESCALATION_MIN, lastWeek * ESCALATION_FACTOR)) changeType = 'escalation';
  else if (thisWeek < lastWeek) changeType = 'de_escalation';
  else if (today > 0) changeType = 'new_development';
  else changeType = 'no_change';

  const paragraphs: string[] = [];
  if (developments.length > 0) {
    const latest = developments[0].last_meaningful_at;
    paragraphs.push(
      lang === 'zh'
        ? `过去 7 天，${monitor.title}共有 **${developments.length} 条进展**，最近一次更新于 ${latest}。`
        : `Over the last 7 days, **${developments.length} developments** moved on ${monitor.title}; the latest update came at ${latest}.`,
    );
    for (const development of developments.slice(0, PARAGRAPH_DEVELOPMENTS)) {
      paragraphs.push(`**${development.title}** — ${development.summary ?? ''} [[${development.id}]]`);
    }
  }
  const previous = briefs.find(monitor.id);
  const runId = newId();
  const day = nowIso.slice(0, 10);
  briefs.save({
    monitor_id: monitor.id,
    run_id: runId,
    completed_at: nowIso,
    change_type: changeType,
    key_changes: JSON.stringify(developments.slice(0, KEY_CHANGES).map((d) => d.title)),
    period_key: `weekly_rolling:${day}:${WINDOW_HOURS}h`,
    window_label: `rolling_hours:${WINDOW_HOURS}`,
    paragraphs: JSON.stringify(paragraphs),
    last_activity_at: developments[0]?.last_meaningful_at ?? null,
  });
  const change = CHANGE_TEXT[changeType];
  if (!options.notify || !previous || previous.change_type === changeType || !change) return [];
  const headline = lang === 'zh' ? `${monitor.title}：${change.zh}` : `${monitor.title}: ${change.en.toLowerCase()}`;
  const body =
    developments.length > 0
      ? lang === 'zh'
        ? `本周 ${developments.length} 条进展，最新：${developments[0].title}`
        : `${developments.length} developments this week; latest: ${developments[0].title}`
      : '';
  const readAt = readAtFor(now, options.readBefore);
  return recipients(app, monitor, 'created').map((userId) =>
    writeNotification(
      app,
      userId,
      {
        monitorId: monitor.id,
        monitorTitle: monitor.title,
        title: headline,
        body,
        alertId: '',
        developmentId: null,
        developmentEvent: 'updated',
        notificationKind: 'monitor_update',
        sourceId: null,
        feedItemId: null,
        link: null,
        urgencyScore: null,
        reasonCode: null,
        severity: change.severity,
      },
      nowIso,
      readAt,
    ),
  );
}
