import { isTranslationKey, type TranslationKey, type TranslationParams } from '@/i18n';
import { zonedParts, type GateDecisionRecord as LooseDecision } from '@/monitorModel';

export type Translate = (key: TranslationKey, params?: TranslationParams) => string;

export interface GateStage {
  stage: string;
  action: string;
  reasonCode?: string;
  reasonText?: string;
  score?: number;
  band?: string;
}

export interface GateLlmPart {
  failed?: boolean;
  reason?: string;
  promptHash?: string;
}

export interface GateDecisionRecord extends LooseDecision {
  id: string;
  alertId?: string;
  createdAt: string;
  itemTitle?: string;
  summaryReason?: string;
  finalAction: 'wake' | 'drop' | string;
  sourceDisplayName?: string;
  sourceAvatarUrl?: string;
  stages?: GateStage[];
  llm?: GateLlmPart | null;
}

export type DecisionFilter = 'all' | 'wake' | 'drop';

export function parseFilter(value: string | null | undefined): DecisionFilter {
  return value === 'wake' || value === 'drop' || value === 'all' ? value : 'all';
}

const REASON_PREFIX = 'monitors.gateDecisions.reason.';
const CONTENT_ROLE_PREFIX = 'content_role_';

/** The text of a key, or null when the tables have none for it. */
function lookup(key: string, t: Translate, params?: TranslationParams): string | null {
  if (!isTranslationKey(key)) return null;
  const text = t(key, params);
  return text && text !== key ? text : null;
}

/** The line shown for a reason code and the service's free text. */
export function gateReasonText(code: string | null | undefined, text: string | null | undefined, t: Translate): string {
  const c = (code ?? '').trim();
  const x = (text ?? '').trim();
  if (c.startsWith(CONTENT_ROLE_PREFIX)) {
    const role = c.slice(CONTENT_ROLE_PREFIX.length) || 'unknown';
    return lookup(`${REASON_PREFIX}content_role`, t, { role }) ?? role;
  }
  if (c.startsWith('llm_') && x !== '') {
    if (c === 'llm_failed_keep_wake') {
      const label = lookup(`${REASON_PREFIX}${c}`, t);
      return label ? `${label}: ${x}` : x;
    }
    return x;
  }
  if (c !== '') {
    const label = lookup(`${REASON_PREFIX}${c}`, t);
    if (label) return label;
  }
  return x !== '' ? x : c;
}

export function stageLabel(stage: string, t: Translate): string {
  return lookup(`monitors.gateDecisions.stage.${stage}`, t) ?? stage;
}

export function actionLabel(action: string, t: Translate): string {
  return lookup(`monitors.gateDecisions.action.${action}`, t) ?? action;
}

/** "Relevance · pass · 0.500 · mid": the stage, its own outcome and, when sent, the score and band. */
export function stageLine(stage: GateStage, t: Translate): string {
  const parts = [stageLabel(stage.stage, t), stage.action];
  const score = typeof stage.score === 'number' && Number.isFinite(stage.score) ? stage.score.toFixed(3) : '';
  const band = stage.band?.trim() ?? '';
  if (score !== '' || band !== '') {
    if (score !== '') parts.push(score);
    if (band !== '') parts.push(band);
  }
  return parts.join(' · ');
}

/** The decision's one-line reason: from the last stage, or the summary code without stages. */
export function decisionReason(decision: GateDecisionRecord, t: Translate): string {
  const stages = decision.stages ?? [];
  const last = stages.at(-1);
  const code = last?.reasonCode?.trim() ? last.reasonCode : decision.summaryReason;
  return gateReasonText(code, last?.reasonText, t).trim();
}

export function llmLine(llm: GateLlmPart, t: Translate): string {
  let line = t('monitors.gateDecisions.llmLabel');
  if (llm.failed) line += ` (${t('monitors.gateDecisions.llmFallback')})`;
  line += `: ${llm.reason ?? ''}`;
  const hash = llm.promptHash?.trim();
  if (hash) line += ` · #${hash}`;
  return line;
}

/** "M/D HH:mm" (narrow) or "M/D HH:mm:ss", with "YYYY/" first for another year than the current one. */
export function decisionTime(
  createdAt: string,
  timeZone: string,
  withSeconds: boolean,
  now: number = Date.now(),
): string {
  const ms = Date.parse(createdAt);
  if (!Number.isFinite(ms)) return '—';
  const p = zonedParts(ms, timeZone);
  let text = `${Number(p.month)}/${Number(p.day)} ${p.hour}:${p.minute}`;
  if (!withSeconds) return text;
  text += `:${String(new Date(ms).getUTCSeconds()).padStart(2, '0')}`;
  return p.year === zonedParts(now, timeZone).year ? text : `${p.year}/${text}`;
}
