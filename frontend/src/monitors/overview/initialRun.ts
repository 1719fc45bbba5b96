import {
  isMonitorInitializing,
  type CreateStatus,
  type CreateStatusRecord,
  type MonitorIntelligence,
  type MonitorRecord,
} from '@/monitorModel';

export const CREATION_POLL_MS = 1_200;
export const INTELLIGENCE_POLL_MS = 10_000;
export const INITIAL_RUN_MS = 180_000;

/*
 * The overview's initial run follows a monitor's creation and then its first
 * intelligence, for at most three minutes. Each request depends on the answer
 * before it and on three endpoints, so it is a small state machine rather than
 * a query: `stepRun` decides, `useInitialRun` asks the service and waits.
 */

export type RunAsk = 'createStatus' | 'list' | 'intelligence';

export interface RunState {
  id: string;
  deadline: number;
  /** What the pending answer is for. */
  stage: 'idle' | 'processingStatus' | 'list' | 'failedStatus' | 'missingStatus' | 'intelligence';
  /** The monitor's row as the current pass knows it; absent while the list does not hold it. */
  row: MonitorRecord | undefined;
  /** The last intelligence's readiness; a failure after a not-ready answer keeps polling. */
  lastReady: boolean | undefined;
}

export type RunInput =
  /** A pass starts (the first, or after a wait) with the row as the workspace list now has it. */
  | { type: 'pass'; row: MonitorRecord | undefined; now: number }
  | { type: 'createStatus'; status: CreateStatusRecord | null }
  /** The list was read again; `row` is this monitor's row in it. */
  | { type: 'list'; ok: boolean; row?: MonitorRecord | undefined }
  | { type: 'intelligence'; answer: MonitorIntelligence | null; error?: unknown };

export type RunEffect =
  | { type: 'rowStatus'; createStatus: CreateStatus; createStep: string }
  | { type: 'intelligence'; answer: MonitorIntelligence }
  | { type: 'creationFailed'; code: unknown }
  | { type: 'invalid' }
  | { type: 'detailFailed'; error: unknown };

export type RunCommand = { type: 'ask'; what: RunAsk } | { type: 'wait'; ms: number } | { type: 'stop' };

export interface RunStep {
  state: RunState;
  effects: RunEffect[];
  command: RunCommand;
}

export function startRun(id: string, now: number): RunState {
  return { id, deadline: now + INITIAL_RUN_MS, stage: 'idle', row: undefined, lastReady: undefined };
}

const ask = (state: RunState, stage: RunState['stage'], what: RunAsk, effects: RunEffect[] = []): RunStep => ({
  state: { ...state, stage },
  effects,
  command: { type: 'ask', what },
});
const wait = (state: RunState, ms: number, effects: RunEffect[] = []): RunStep => ({
  state: { ...state, stage: 'idle' },
  effects,
  command: { type: 'wait', ms },
});
const stop = (state: RunState, effects: RunEffect[] = []): RunStep => ({
  state: { ...state, stage: 'idle' },
  effects,
  command: { type: 'stop' },
});

/** With the row settled for this pass: a failed creation says why, an unlisted monitor asks its status. */
function afterRow(state: RunState): RunStep {
  if (state.row?.createStatus === 'failed') return ask(state, 'failedStatus', 'createStatus');
  if (!state.row) return ask(state, 'missingStatus', 'createStatus');
  return ask(state, 'intelligence', 'intelligence');
}

/** The next step of the run for one input: the new state, what to show, and what to do next. */
export function stepRun(state: RunState, input: RunInput): RunStep {
  switch (input.type) {
    case 'pass': {
      if (input.now >= state.deadline) return stop(state);
      const next = { ...state, row: input.row };
      if (input.row?.createStatus === 'processing') return ask(next, 'processingStatus', 'createStatus');
      if (!input.row) return ask(next, 'list', 'list');
      return afterRow(next);
    }
    case 'createStatus': {
      const status = input.status;
      if (state.stage === 'processingStatus') {
        if (!status) return wait(state, CREATION_POLL_MS);
        if (status.createStatus === 'failed')
          return stop(state, [{ type: 'creationFailed', code: status.createError }]);
        const effects: RunEffect[] = [
          { type: 'rowStatus', createStatus: status.createStatus, createStep: status.createStep },
        ];
        if (status.createStatus === 'processing') return wait(state, CREATION_POLL_MS, effects);
        // Done creating: the list is read again for the finished row.
        return ask(state, 'list', 'list', effects);
      }
      if (state.stage === 'failedStatus') return stop(state, [{ type: 'creationFailed', code: status?.createError }]);
      if (state.stage === 'missingStatus') {
        if (!status) return stop(state, [{ type: 'invalid' }]);
        if (status.createStatus === 'failed')
          return stop(state, [{ type: 'creationFailed', code: status.createError }]);
        if (status.createStatus === 'processing') return wait(state, CREATION_POLL_MS);
        return ask(state, 'intelligence', 'intelligence');
      }
      return stop(state);
    }
    case 'list': {
      // Without the list the run has nothing to follow; the periodic refresh takes over.
      if (!input.ok) return stop(state);
      const next = { ...state, row: input.row };
      if (input.row?.createStatus === 'processing') return wait(next, CREATION_POLL_MS);
      return afterRow(next);
    }
    case 'intelligence': {
      const answer = input.answer;
      if (answer) {
        // An answer for another monitor is not this one's.
        if (answer.monitorId !== state.id) return wait(state, INTELLIGENCE_POLL_MS);
        const next = { ...state, lastReady: answer.intelligenceReady };
        const effects: RunEffect[] = [{ type: 'intelligence', answer }];
        if (!isMonitorInitializing(state.row?.createStatus, answer.intelligenceReady)) return stop(next, effects);
        return wait(next, INTELLIGENCE_POLL_MS, effects);
      }
      if (state.row?.createStatus === 'ready' && state.lastReady !== false) {
        return stop(state, [{ type: 'detailFailed', error: input.error }]);
      }
      return wait(state, INTELLIGENCE_POLL_MS);
    }
  }
}
