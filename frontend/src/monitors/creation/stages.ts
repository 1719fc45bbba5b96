import type { TranslationKey } from '@/i18n';

export type CreateStage = 'plan' | 'bind' | 'baseline';

export const CREATE_STAGES: ReadonlyArray<{ stage: CreateStage; label: TranslationKey; hint: TranslationKey }> = [
  { stage: 'plan', label: 'monitors.createProgress.stepUnderstand', hint: 'monitors.createProgress.hintPlan' },
  { stage: 'bind', label: 'monitors.createProgress.stepSources', hint: 'monitors.createProgress.hintBind' },
  { stage: 'baseline', label: 'monitors.createProgress.stepBootstrap', hint: 'monitors.createProgress.hintBaseline' },
];

/** The dialog stage a pipeline step belongs to; steps the client does not know count as the baseline. */
export function stageOfStep(step: string): CreateStage {
  if (step === 'understand' || step === 'describe') return 'plan';
  if (step === 'sources') return 'bind';
  return 'baseline';
}

export type StageMark = 'current' | 'completed' | 'pending';

/** How each stage is drawn: after a failure none is current or completed; at "done" all are completed. */
export function stageMarks(step: string, failed: boolean): StageMark[] {
  if (failed) return CREATE_STAGES.map(() => 'pending');
  if (step === 'done') return CREATE_STAGES.map(() => 'completed');
  const at = CREATE_STAGES.findIndex(({ stage }) => stage === stageOfStep(step));
  return CREATE_STAGES.map((_, index) => (index < at ? 'completed' : index === at ? 'current' : 'pending'));
}

/** Past "describe" the user may leave at once; before that only after a while with the id known. */
export const LEAVE_OFFER_DELAY_MS = 8_000;

export function leaveOffered(
  state: { monitorId: string | null; currentStep: string; createStatus: string },
  waitedSinceId: boolean,
): boolean {
  if (state.monitorId === null) return false;
  if (state.currentStep === 'done' || state.createStatus === 'failed') return false;
  const pastDescribe = state.currentStep !== 'understand' && state.currentStep !== 'describe';
  return pastDescribe || (waitedSinceId && state.createStatus === 'processing');
}
