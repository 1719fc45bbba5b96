import { ApiError } from '@/api';
import type { TranslationKey } from '@/i18n';
import { createErrorMessageKey, type CreateStatus, type CreateStatusRecord } from '@/monitorModel';

export interface CreationState {
  open: boolean;
  topic: string;
  monitorId: string | null;
  currentStep: string;
  createStatus: 'idle' | CreateStatus;
  error: TranslationKey | null;
  running: boolean;
}

export const IDLE_CREATION: CreationState = {
  open: false,
  topic: '',
  monitorId: null,
  currentStep: 'understand',
  createStatus: 'idle',
  error: null,
  running: false,
};

export const CREATE_POLL_MS = 10_000;
export const CREATE_LIMIT_MS = 45 * 60_000;

/*
 * One creation, from the submitted topic to its end. `stepCreation` decides
 * what each event means for the dialog and whom to tell; `useMonitorCreation`
 * submits the topic and polls the status. A run is followed while `running`
 * holds: once it ended or the user left it, no answer changes it any more.
 */

/** What one status poll brought. */
export type StatusAnswer =
  | { type: 'status'; status: CreateStatusRecord }
  | { type: 'unreachable'; error: unknown }
  /** The time limit had passed when the poll was due; nothing was asked. */
  | { type: 'timedOut' };

export type CreationEvent =
  | { type: 'submitted'; topic: string }
  | { type: 'created'; id: string; createStep: unknown }
  | { type: 'refused'; error: unknown }
  /** A poll's answer for the monitor `id`. */
  | { type: 'answer'; id: string; answer: StatusAnswer }
  /** "View later". */
  | { type: 'left' }
  | { type: 'dismissed' };

/** Whom the page tells: the monitor to open, or that the creation failed. */
export type CreationReport = { type: 'done'; id: string } | { type: 'failed' };

export interface CreationStep {
  state: CreationState;
  report: CreationReport | null;
}

/** True when the answer ends the run, so no further poll is due. */
export function endsCreation(answer: StatusAnswer | undefined): boolean {
  if (answer === undefined) return false;
  if (answer.type !== 'status') return true;
  return answer.status.createStatus === 'failed' || answer.status.createStatus === 'ready';
}

function stepOr(step: unknown, fallback: string): string {
  return typeof step === 'string' && step !== '' ? step : fallback;
}

function errorKey(error: unknown): TranslationKey {
  return createErrorMessageKey(error instanceof ApiError || error instanceof Error ? error.message : undefined);
}

const unchanged = (state: CreationState): CreationStep => ({ state, report: null });

function fail(state: CreationState, error: TranslationKey, currentStep = state.currentStep): CreationStep {
  return {
    state: { ...state, currentStep, createStatus: 'failed', error, running: false },
    report: { type: 'failed' },
  };
}

function answered(state: CreationState, id: string, answer: StatusAnswer): CreationStep {
  if (answer.type === 'timedOut') return fail(state, 'monitors.createFailed');
  if (answer.type === 'unreachable') return fail(state, errorKey(answer.error));
  const { status } = answer;
  // A step the service leaves out keeps the label where it was.
  const currentStep = stepOr(status.createStep, state.currentStep);
  if (status.createStatus === 'failed') return fail(state, createErrorMessageKey(status.createError), currentStep);
  if (status.createStatus === 'ready') {
    return {
      state: { ...state, currentStep, createStatus: 'ready', running: false, open: false },
      report: { type: 'done', id },
    };
  }
  return unchanged({ ...state, currentStep, createStatus: 'processing' });
}

/** The creation after one event: what the dialog shows, and whom to tell. */
export function stepCreation(state: CreationState, event: CreationEvent): CreationStep {
  switch (event.type) {
    case 'submitted':
      return unchanged({
        open: true,
        topic: event.topic,
        monitorId: null,
        currentStep: 'understand',
        createStatus: 'processing',
        error: null,
        running: true,
      });
    case 'created':
      if (!state.running || state.monitorId !== null) return unchanged(state);
      return unchanged({ ...state, monitorId: event.id, currentStep: stepOr(event.createStep, 'understand') });
    case 'refused':
      if (!state.running || state.monitorId !== null) return unchanged(state);
      return fail(state, errorKey(event.error));
    case 'answer':
      if (!state.running || state.monitorId !== event.id) return unchanged(state);
      return answered(state, event.id, event.answer);
    case 'left':
      // Only a run still followed can be left, so its monitor is opened once.
      if (!state.running || state.monitorId === null) return unchanged(state);
      return {
        state: { ...state, open: false, running: false },
        report: { type: 'done', id: state.monitorId },
      };
    case 'dismissed':
      // While the creation runs the dialog stays; a failure can be closed.
      if (state.running) return unchanged(state);
      return unchanged({ ...state, open: false, error: null, createStatus: 'idle' });
  }
}
