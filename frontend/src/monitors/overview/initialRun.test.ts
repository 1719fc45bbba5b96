// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { MonitorIntelligence } from '@/monitorModel';
import { monitorRecord } from '@/test-fixtures';
import {
  CREATION_POLL_MS,
  INITIAL_RUN_MS,
  INTELLIGENCE_POLL_MS,
  startRun,
  stepRun,
  type RunInput,
  type RunStep,
} from './initialRun';

const T0 = 1_000_000;
const ready = monitorRecord('m1');
const processing = monitorRecord('m1', { createStatus: 'processing', createStep: 'sources' });
const failed = monitorRecord('m1', { createStatus: 'failed' });
const intel = (fields: Partial<MonitorIntelligence> = {}): MonitorIntelligence => ({
  monitorId: 'm1',
  intelligenceReady: true,
  weeklyBrief: [],
  ...fields,
});

const pass = (row = ready, now = T0): RunInput => ({ type: 'pass', row, now });
/** A pass while the workspace list does not hold the monitor. */
const unlisted: RunInput = { type: 'pass', row: undefined, now: T0 };
const status = (createStatus: 'processing' | 'ready' | 'failed', createError?: string): RunInput => ({
  type: 'createStatus',
  status: { createStatus, createStep: createStatus === 'ready' ? 'done' : 'sources', createError },
});
const statusFailed: RunInput = { type: 'createStatus', status: null };
const listed = (row: typeof ready | undefined): RunInput => ({ type: 'list', ok: true, row });
const listFailed: RunInput = { type: 'list', ok: false };
const answer = (fields: Partial<MonitorIntelligence> = {}): RunInput => ({
  type: 'intelligence',
  answer: intel(fields),
});
const intelFailed: RunInput = { type: 'intelligence', answer: null, error: new Error('down') };

/** Feeds the inputs from a fresh run and answers the last step. */
function run(inputs: RunInput[]): RunStep {
  let state = startRun('m1', T0);
  let step: RunStep | undefined;
  for (const input of inputs) {
    step = stepRun(state, input);
    state = step.state;
  }
  return step!;
}

const ask = (what: string) => ({ type: 'ask', what });
const waitFor = (ms: number) => ({ type: 'wait', ms });
const stop = { type: 'stop' };

describe('the initial run', () => {
  it.each<[string, RunInput[], object, string[]]>([
    ['a ready monitor asks for its intelligence', [pass()], ask('intelligence'), []],
    ['a pass after three minutes ends the run', [pass(ready, T0 + INITIAL_RUN_MS)], stop, []],
    ['a monitor being created asks for its creation status', [pass(processing)], ask('createStatus'), []],
    [
      'a creation still running updates the row and waits the short interval',
      [pass(processing), status('processing')],
      waitFor(CREATION_POLL_MS),
      ['rowStatus'],
    ],
    [
      'a creation status that fails to load waits and asks again',
      [pass(processing), statusFailed],
      waitFor(CREATION_POLL_MS),
      [],
    ],
    [
      'a failed creation ends the run with its reason',
      [pass(processing), status('failed', 'no_sources')],
      stop,
      ['creationFailed'],
    ],
    ['a finished creation reads the list again', [pass(processing), status('ready')], ask('list'), ['rowStatus']],
    [
      'the re-read row, ready now, asks for intelligence',
      [pass(processing), status('ready'), listed(ready)],
      ask('intelligence'),
      [],
    ],
    ['an unlisted monitor reads the list', [unlisted], ask('list'), []],
    ['a list that fails to load ends the run silently', [unlisted, listFailed], stop, []],
    ['a listed row still being created waits', [unlisted, listed(processing)], waitFor(CREATION_POLL_MS), []],
    [
      'a failed row asks why, then ends with the reason',
      [pass(failed), status('failed', 'quota')],
      stop,
      ['creationFailed'],
    ],
    [
      'a failed row whose status cannot be read still ends as failed',
      [pass(failed), statusFailed],
      stop,
      ['creationFailed'],
    ],
    [
      'a monitor the list lacks and the service does not know is invalid',
      [unlisted, listed(undefined), statusFailed],
      stop,
      ['invalid'],
    ],
    [
      'a monitor the list lacks but the service is creating waits',
      [unlisted, listed(undefined), status('processing')],
      waitFor(CREATION_POLL_MS),
      [],
    ],
    [
      'a monitor the list lacks but the service has ready asks for intelligence',
      [unlisted, listed(undefined), status('ready')],
      ask('intelligence'),
      [],
    ],
    ['ready intelligence ends the run', [pass(), answer()], stop, ['intelligence']],
    [
      'intelligence not ready yet is shown and polled',
      [pass(), answer({ intelligenceReady: false })],
      waitFor(INTELLIGENCE_POLL_MS),
      ['intelligence'],
    ],
    [
      'an answer for another monitor is dropped',
      [pass(), answer({ monitorId: 'other' })],
      waitFor(INTELLIGENCE_POLL_MS),
      [],
    ],
    ['a failure for a ready monitor ends the run with the error', [pass(), intelFailed], stop, ['detailFailed']],
    [
      'a failure after a not-ready answer keeps polling',
      [pass(), answer({ intelligenceReady: false }), pass(), intelFailed],
      waitFor(INTELLIGENCE_POLL_MS),
      [],
    ],
    [
      'a failure for a monitor the list lacks keeps polling',
      [unlisted, listed(undefined), status('ready'), intelFailed],
      waitFor(INTELLIGENCE_POLL_MS),
      [],
    ],
  ])('%s', (_name, inputs, command, effects) => {
    const step = run(inputs);
    expect(step.command).toEqual(command);
    expect(step.effects.map((effect) => effect.type)).toEqual(effects);
  });

  it('carries the creation step, the failure code and the answer in its effects', () => {
    expect(run([pass(processing), status('processing')]).effects).toEqual([
      { type: 'rowStatus', createStatus: 'processing', createStep: 'sources' },
    ]);
    expect(run([pass(processing), status('failed', 'no_sources')]).effects).toEqual([
      { type: 'creationFailed', code: 'no_sources' },
    ]);
    expect(run([pass(), answer({ weeklyBrief: ['p'] })]).effects).toEqual([
      { type: 'intelligence', answer: intel({ weeklyBrief: ['p'] }) },
    ]);
  });
});
