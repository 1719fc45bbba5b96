import { ApiError, normalizeJudgeSettings, type JudgeSettings } from '@/api';
import type { TranslationKey } from '@/i18n';
import { paths } from '@/paths';
import type {
  CreateStatus,
  DevelopmentRecord,
  DevelopmentSort,
  MonitorIntelligence,
  MonitorRecord,
  TopicScope,
} from './types';

export const FORK_REQUIRED_CODE = 'OFFICIAL_MONITOR_FORK_REQUIRED';

export function isForkRequiredError(error: unknown): boolean {
  return error instanceof ApiError && error.status === 403 && error.message.includes(FORK_REQUIRED_CODE);
}

export function createErrorMessageKey(code: unknown): TranslationKey {
  return code === 'topic_not_meaningful' ? 'monitors.topicNotMeaningful' : 'monitors.createFailed';
}

export { normalizeJudgeSettings };

export function judgeSettingsEqual(a: JudgeSettings, b: JudgeSettings): boolean {
  return a.quoteMaxLength === b.quoteMaxLength && a.criteriaPrompt === b.criteriaPrompt;
}

export function topicScopeOf(monitor: Pick<MonitorRecord, 'topicScope'> | null | undefined): TopicScope {
  const scope = monitor?.topicScope;
  return {
    focus: Array.isArray(scope?.focus) ? [...scope.focus] : [],
    exclude: Array.isArray(scope?.exclude) ? [...scope.exclude] : [],
    notes: typeof scope?.notes === 'string' ? scope.notes : '',
  };
}

// Link builders ------------------------------------------------------------------

// The monitor screens' addresses, under the names the monitor screens use.
export const monitorOverviewPath = paths.monitorOverview;
export const monitorSettingsPath = paths.monitorSettings;
export const developmentsPath = paths.developments;
export const decisionsPath = paths.decisions;
export const evidencePath = paths.evidence;

// Derived values -----------------------------------------------------------------

export function isBaselineCatchingUp(baselineStatus: string | null | undefined): boolean {
  return baselineStatus === 'pending' || baselineStatus === 'limited';
}

export function isBriefIncomplete(intelligence: MonitorIntelligence | null | undefined): boolean {
  const meta = intelligence?.briefMeta;
  return !meta || !meta.completedAt || !meta.runId;
}

export function isMonitorInitializing(
  createStatus: string | null | undefined,
  intelligenceReady?: boolean | null,
): boolean {
  return createStatus === 'processing' || intelligenceReady === false;
}

export type MonitorState = 'failed' | 'creating' | 'ready';

export function monitorState(monitor: { createStatus?: CreateStatus | string | null }): MonitorState {
  if (monitor.createStatus === 'failed') return 'failed';
  if (monitor.createStatus === 'processing') return 'creating';
  return 'ready';
}

export type SpineIntensity = 'idle' | 'land' | 'rain' | 'storm';

function count(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value ?? 0);
  return Number.isFinite(n) ? n : 0;
}

export function spineIntensity(
  heatIndex: number | null | undefined,
  newLast24h: number | null | undefined,
  processing: boolean,
): SpineIntensity {
  if (processing) return 'idle';
  const heat = count(heatIndex);
  const fresh = count(newLast24h);
  if (fresh >= 8 || heat >= 6) return 'storm';
  if (fresh >= 2 || heat >= 3) return 'rain';
  if (fresh > 0 || heat > 0) return 'land';
  return 'idle';
}

export function developmentStage(development: Pick<DevelopmentRecord, 'lifecycleStage' | 'updates'>): TranslationKey {
  if (development.lifecycleStage === 'outcome') return 'home.stageJudged';
  if (development.lifecycleStage === 'steady') return 'home.stageWatch';
  return (development.updates?.length ?? 0) > 1 ? 'home.stageJudged' : 'home.stageNew';
}

function present(value: string | null | undefined): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

export function developmentTime(
  development: Pick<DevelopmentRecord, 'timelineAt' | 'occurredAt' | 'createdAt'>,
): string | undefined {
  return present(development.timelineAt) ?? present(development.occurredAt) ?? present(development.createdAt);
}

export function developmentSortTime(
  development: Pick<DevelopmentRecord, 'timelineAt' | 'occurredAt' | 'createdAt' | 'lastMeaningfulAt'>,
  mode: DevelopmentSort,
): string | undefined {
  const first = mode === 'updated' ? present(development.lastMeaningfulAt) : present(development.occurredAt);
  return first ?? developmentTime(development);
}
