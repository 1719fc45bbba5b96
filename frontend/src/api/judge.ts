export interface JudgeSettings {
  quoteMaxLength: number;
  criteriaPrompt: string;
}

export const JUDGE_QUOTE_DEFAULT = 4000;
const JUDGE_QUOTE_MIN = 200;
const JUDGE_QUOTE_MAX = 8000;
const CRITERIA_PROMPT_MAX = 2000;

/** Brings any value into the judge settings' valid form. */
export function normalizeJudgeSettings(value: unknown): JudgeSettings {
  const source = value && typeof value === 'object' ? (value as Record<string, unknown>) : {};
  const quote = Number(source.quoteMaxLength);
  const quoteMaxLength = Number.isFinite(quote)
    ? Math.floor(Math.min(JUDGE_QUOTE_MAX, Math.max(JUDGE_QUOTE_MIN, quote)))
    : JUDGE_QUOTE_DEFAULT;
  const prompt = source.criteriaPrompt;
  return {
    quoteMaxLength,
    criteriaPrompt: typeof prompt === 'string' ? prompt.slice(0, CRITERIA_PROMPT_MAX) : '',
  };
}
