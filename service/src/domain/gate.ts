// The gate: bound source → relevance → rules → admission → AI judge, a pure function of
// the item and the monitor's settings that decides "wake" or "drop" with reasons.
import crypto from 'node:crypto';
import type { Lang } from './content.ts';
import type { JudgeSettings, TopicScope } from './monitors.ts';

export interface GateStage {
  stage: string;
  action: string;
  reasonCode?: string;
  reasonText?: string;
  score?: number;
  band?: string;
}

export interface GateOutcome {
  stages: GateStage[];
  finalAction: 'wake' | 'drop';
  summaryReason: string;
  ruleReason?: string;
  llm?: { failed: boolean; reason: string; promptHash?: string };
  matched: boolean;
}

export interface GateInput {
  lang: Lang;
  bound: boolean;
  sourceKind: string;
  relevance: number;
  contentRole: string;
  noise: boolean;
  backfill: boolean;
  text: string;
  title: string;
  scope: TopicScope;
  judge: JudgeSettings;
  keywords: string[];
  llmFails: boolean;
}

/** Relevance at or above this passes the semantic stage on its own. */
export const SEMANTIC_HIGH = 0.62;
/** Relevance at or above this (and below SEMANTIC_HIGH) is "mid", below it "low"; both drop. */
export const SEMANTIC_MID = 0.46;
/** What admission adds to the relevance score. */
export const ADMISSION_BONUS = 0.05;
/** The judge calls an item material at this relevance, or at SEMANTIC_HIGH with a focus term. */
export const MATERIAL_SCORE = 0.7;

const round3 = (n: number) => Math.round(n * 1000) / 1000;

function contains(text: string, terms: string[]): string | undefined {
  const lower = text.toLowerCase();
  return terms.map((t) => t.trim()).find((term) => term.length > 0 && lower.includes(term.toLowerCase()));
}

/** The gate itself: a pure function of the item and the monitor's settings. */
export function runGate(input: GateInput): GateOutcome {
  const stages: GateStage[] = [];
  const zh = input.lang === 'zh';
  const drop = (summaryReason: string, matched: boolean): GateOutcome => ({
    stages,
    finalAction: 'drop',
    summaryReason,
    matched,
  });

  stages.push({ stage: 'bound_source', action: 'pass', reasonCode: input.bound ? 'bound_hit' : 'bound_skip' });

  const score = round3(input.relevance);
  const band = score >= SEMANTIC_HIGH ? 'high' : score >= SEMANTIC_MID ? 'mid' : 'low';
  const primary = input.bound && (input.sourceKind === 'official' || input.sourceKind === 'filing');
  if (primary) {
    stages.push({ stage: 'semantic', action: 'pass', reasonCode: 'semantic_primary_bypass', score, band });
  } else if (band === 'high') {
    stages.push({ stage: 'semantic', action: 'pass', reasonCode: 'semantic_high', score, band });
  } else {
    const code = band === 'mid' ? 'semantic_mid' : 'semantic_low';
    stages.push({ stage: 'semantic', action: 'drop', reasonCode: code, score, band });
    return drop(code, false);
  }

  const excluded = contains(input.text, input.scope.exclude);
  if (excluded) {
    stages.push({
      stage: 'rule',
      action: 'drop',
      reasonCode: 'noisy_context',
      reasonText: zh ? `命中默认排除：${excluded}` : `Matches a default exclusion: ${excluded}`,
    });
    return drop('noisy_context', true);
  }
  if (input.contentRole === 'repost' || input.contentRole === 'reply') {
    const code = `content_role_${input.contentRole}`;
    stages.push({ stage: 'rule', action: 'drop', reasonCode: code });
    return drop(code, true);
  }
  if (input.noise) {
    stages.push({ stage: 'rule', action: 'drop', reasonCode: 'no_event_signal' });
    return drop('no_event_signal', true);
  }
  const focusHit = contains(input.text, [...input.scope.focus, ...input.keywords]);
  let ruleReason: string;
  if (input.backfill) ruleReason = 'bootstrap_backfill';
  else if (focusHit) ruleReason = 'keyword_hit';
  else if (input.sourceKind === 'filing') ruleReason = 'company_primary';
  else if (primary || input.sourceKind === 'social') ruleReason = 'primary_authored';
  else ruleReason = 'event_signal';
  stages.push({
    stage: 'rule',
    action: 'pass',
    reasonCode: ruleReason,
    ...(focusHit ? { reasonText: zh ? `命中关注词：${focusHit}` : `Focus term: ${focusHit}` } : {}),
  });

  stages.push({
    stage: 'admission',
    action: 'admit',
    score: round3(Math.min(1, score + ADMISSION_BONUS)),
    band: 'admit',
  });

  const promptHash = input.judge.criteriaPrompt
    ? crypto.createHash('sha256').update(input.judge.criteriaPrompt).digest('hex').slice(0, 8)
    : undefined;
  if (input.llmFails) {
    const reason = zh ? 'AI 终审超时，沿用规则结论' : 'AI judge timed out; the rule outcome was kept';
    stages.push({ stage: 'llm', action: 'wake', reasonCode: 'llm_failed_keep_wake', reasonText: reason });
    return {
      stages,
      finalAction: 'wake',
      summaryReason: 'llm_failed_keep_wake',
      ruleReason,
      llm: { failed: true, reason, ...(promptHash ? { promptHash } : {}) },
      matched: true,
    };
  }
  const material =
    score >= MATERIAL_SCORE || (score >= SEMANTIC_HIGH && Boolean(focusHit)) || primary || input.backfill;
  if (!material) {
    const reason = zh ? `相关但非实质进展：${input.title}` : `Related, but not material progress: ${input.title}`;
    stages.push({ stage: 'llm', action: 'drop', reasonCode: 'llm_drop', reasonText: reason });
    return {
      stages,
      finalAction: 'drop',
      summaryReason: 'llm_drop',
      ruleReason,
      llm: { failed: false, reason, ...(promptHash ? { promptHash } : {}) },
      matched: true,
    };
  }
  const reason = zh ? `实质进展：${input.title}` : `Material progress: ${input.title}`;
  stages.push({ stage: 'llm', action: 'wake', reasonCode: 'llm_wake', reasonText: reason });
  return {
    stages,
    finalAction: 'wake',
    summaryReason: 'llm_wake',
    ruleReason,
    llm: { failed: false, reason, ...(promptHash ? { promptHash } : {}) },
    matched: true,
  };
}
