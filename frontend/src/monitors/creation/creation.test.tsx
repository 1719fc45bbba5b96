import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '@/api';
import { QueryProvider } from '@/query';
import type { CreateStatus, CreateStatusRecord } from '@/monitorModel';
import type { CreationEvent, CreationReport, CreationState, StatusAnswer } from './creationRun';
import { deferred } from '@/test-fixtures';

const api = vi.hoisted(() => ({
  createMonitor: vi.fn(),
  getCreateStatus: vi.fn(),
}));
vi.mock('@/monitorModel', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/monitorModel')>()),
  ...api,
}));

const { stageOfStep, stageMarks, leaveOffered } = await import('./stages');
const { CREATE_POLL_MS, IDLE_CREATION, endsCreation, stepCreation } = await import('./creationRun');
const { useMonitorCreation } = await import('./useMonitorCreation');
const { CreateProgressDialog } = await import('./CreateProgressDialog');

describe('creation stages', () => {
  it.each([
    ['understand', 'plan'],
    ['describe', 'plan'],
    ['sources', 'bind'],
    ['embedding', 'baseline'],
    ['saving', 'baseline'],
    ['backfill', 'baseline'],
    ['bootstrap', 'baseline'],
    ['done', 'baseline'],
    ['a-step-from-a-newer-service', 'baseline'],
  ])('step %s belongs to the %s stage', (step, stage) => {
    expect(stageOfStep(step)).toBe(stage);
  });

  it.each([
    ['sources', false, ['completed', 'current', 'pending']],
    ['understand', false, ['current', 'pending', 'pending']],
    ['backfill', false, ['completed', 'completed', 'current']],
    ['done', false, ['completed', 'completed', 'completed']],
    ['sources', true, ['pending', 'pending', 'pending']],
  ])('step %s (failed: %s) draws the stages %j', (step, failed, marks) => {
    expect(stageMarks(step, failed)).toEqual(marks);
  });

  it.each([
    ['no id yet', { monitorId: null, currentStep: 'sources', createStatus: 'processing' }, true, false],
    ['describe, not waited', { monitorId: 'm', currentStep: 'describe', createStatus: 'processing' }, false, false],
    ['describe, waited', { monitorId: 'm', currentStep: 'describe', createStatus: 'processing' }, true, true],
    ['past describe at once', { monitorId: 'm', currentStep: 'sources', createStatus: 'processing' }, false, true],
    ['failed', { monitorId: 'm', currentStep: 'sources', createStatus: 'failed' }, true, false],
    ['done', { monitorId: 'm', currentStep: 'done', createStatus: 'processing' }, true, false],
  ])('the leave offer: %s', (_name, state, waited, offered) => {
    expect(leaveOffered(state, waited)).toBe(offered);
  });
});

function running(fields: Partial<CreationState>): CreationState {
  return {
    ...IDLE_CREATION,
    open: true,
    topic: 'Solid-state battery supply chain',
    createStatus: 'processing',
    running: true,
    ...fields,
  };
}

describe('stepCreation', () => {
  const followed = running({ monitorId: 'm1', currentStep: 'sources' });
  const status = (createStatus: CreateStatus, createStep = '', createError?: string, id = 'm1'): CreationEvent => ({
    type: 'answer',
    id,
    answer: { type: 'status', status: { createStatus, createStep, createError } },
  });

  it.each<[string, CreationState, CreationEvent, Partial<CreationState>, CreationReport | null]>([
    [
      'an id without a step starts at understand',
      running({}),
      { type: 'created', id: 'm1', createStep: '' },
      { monitorId: 'm1', currentStep: 'understand' },
      null,
    ],
    [
      'an answer without a step keeps the label',
      followed,
      status('processing'),
      { currentStep: 'sources', running: true },
      null,
    ],
    [
      'a failed pipeline says why',
      followed,
      status('failed', 'backfill', 'topic_not_meaningful'),
      {
        currentStep: 'backfill',
        createStatus: 'failed',
        error: 'monitors.topicNotMeaningful',
        running: false,
        open: true,
      },
      { type: 'failed' },
    ],
    [
      'ready closes and opens the monitor',
      followed,
      status('ready', 'done'),
      { currentStep: 'done', createStatus: 'ready', running: false, open: false },
      { type: 'done', id: 'm1' },
    ],
    [
      'a status the client does not know keeps following',
      followed,
      status('queued' as CreateStatus, 'embedding'),
      { currentStep: 'embedding', createStatus: 'processing', running: true },
      null,
    ],
    [
      'the time limit fails the run',
      followed,
      { type: 'answer', id: 'm1', answer: { type: 'timedOut' } },
      { createStatus: 'failed', error: 'monitors.createFailed' },
      { type: 'failed' },
    ],
    ['an answer for another monitor is dropped', followed, status('ready', 'done', undefined, 'm0'), followed, null],
    [
      'an answer after "View later" is dropped',
      { ...followed, open: false, running: false },
      status('failed', 'backfill'),
      { open: false, createStatus: 'processing', error: null },
      null,
    ],
    [
      'a run is left once',
      { ...followed, createStatus: 'ready', open: false, running: false },
      { type: 'left' },
      { createStatus: 'ready' },
      null,
    ],
    ['a run without an id cannot be left', running({}), { type: 'left' }, { open: true, running: true }, null],
    ['a running creation cannot be dismissed', followed, { type: 'dismissed' }, { open: true }, null],
  ])('%s', (_name, state, event, expected, report) => {
    const step = stepCreation(state, event);
    expect(step.state).toMatchObject(expected);
    expect(step.report).toEqual(report);
  });

  it.each<[string, StatusAnswer | undefined, boolean]>([
    ['no answer yet', undefined, false],
    ['processing', { type: 'status', status: { createStatus: 'processing', createStep: 'sources' } }, false],
    ['ready', { type: 'status', status: { createStatus: 'ready', createStep: 'done' } }, true],
    ['failed', { type: 'status', status: { createStatus: 'failed', createStep: '' } }, true],
    ['unreachable', { type: 'unreachable', error: new Error('Network error') }, true],
    ['timed out', { type: 'timedOut' }, true],
  ])('polling ends after %s: %s', (_name, answer, ends) => {
    expect(endsCreation(answer)).toBe(ends);
  });
});

describe('CreateProgressDialog', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it('offers "View later" 8 s after the id arrived while still describing, and no close while running', () => {
    const leave = vi.fn();
    const { rerender } = render(<CreateProgressDialog state={running({})} onDismiss={vi.fn()} onLeaveEarly={leave} />);
    rerender(
      <CreateProgressDialog
        state={running({ monitorId: 'm1', currentStep: 'describe' })}
        onDismiss={vi.fn()}
        onLeaveEarly={leave}
      />,
    );
    act(() => vi.advanceTimersByTime(7_900));
    expect(screen.queryByRole('button', { name: 'View later' })).toBeNull();
    act(() => vi.advanceTimersByTime(200));
    fireEvent.click(screen.getByRole('button', { name: 'View later' }));
    expect(leave).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.getByRole('dialog', { name: 'Solid-state battery supply chain' })).toBeTruthy();
  });

  it('shows the failure caption, the error as an alert, light stages and Close', () => {
    const dismiss = vi.fn();
    render(
      <CreateProgressDialog
        state={running({
          monitorId: 'm1',
          currentStep: 'sources',
          createStatus: 'failed',
          running: false,
          error: 'monitors.topicNotMeaningful',
        })}
        onDismiss={dismiss}
        onLeaveEarly={vi.fn()}
      />,
    );
    expect(screen.getByText('Failed to create monitor')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe(
      'Please enter a meaningful monitor topic, such as an industry, company, policy, or event',
    );
    expect(screen.queryByRole('button', { name: 'View later' })).toBeNull();
    expect(document.querySelectorAll('[data-mark="pending"]')).toHaveLength(3);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(dismiss).toHaveBeenCalled();
  });

  it('says "Failed to create monitor" once when that is the whole failure', () => {
    render(
      <CreateProgressDialog
        state={running({ monitorId: 'm1', createStatus: 'failed', running: false, error: 'monitors.createFailed' })}
        onDismiss={vi.fn()}
        onLeaveEarly={vi.fn()}
      />,
    );
    expect(screen.getAllByText('Failed to create monitor')).toHaveLength(1);
    expect(screen.getByRole('alert').textContent).toBe('Failed to create monitor');
  });

  it('shows a topic with mark-up as text', () => {
    render(
      <CreateProgressDialog
        state={running({ topic: '<img src=x onerror=alert(1)>' })}
        onDismiss={vi.fn()}
        onLeaveEarly={vi.fn()}
      />,
    );
    expect(screen.getByRole('heading').textContent).toBe('<img src=x onerror=alert(1)>');
    expect(document.querySelector('img')).toBeNull();
  });
});

describe('useMonitorCreation', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    api.createMonitor.mockReset();
    api.getCreateStatus.mockReset();
  });
  afterEach(() => vi.useRealTimers());

  function setup() {
    const done = vi.fn();
    const failed = vi.fn();
    // A client of its own per test, so no answer of one test is cached for the next.
    const hook = renderHook(() => useMonitorCreation({ done, failed }), { wrapper: QueryProvider });
    return { ...hook, done, failed };
  }

  it('polls at once, then every 10 s, and on ready closes and reports the id', async () => {
    api.createMonitor.mockResolvedValue({ id: 'm1', createStep: 'understand' });
    api.getCreateStatus
      .mockResolvedValueOnce({ createStatus: 'processing', createStep: 'describe' })
      .mockResolvedValueOnce({ createStatus: 'processing', createStep: 'sources' })
      .mockResolvedValueOnce({ createStatus: 'ready', createStep: 'done' });
    const { result, done, failed } = setup();
    await act(async () => {
      result.current.start('  Solid-state battery supply chain  ');
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(api.createMonitor).toHaveBeenCalledWith('Solid-state battery supply chain');
    expect(api.getCreateStatus).toHaveBeenCalledTimes(1);
    expect(result.current.state).toMatchObject({ open: true, monitorId: 'm1', currentStep: 'describe', running: true });
    await act(() => vi.advanceTimersByTimeAsync(CREATE_POLL_MS - 1));
    expect(api.getCreateStatus).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current.state.currentStep).toBe('sources');
    await act(() => vi.advanceTimersByTimeAsync(CREATE_POLL_MS));
    expect(result.current.state).toMatchObject({ open: false, createStatus: 'ready', running: false });
    expect(done).toHaveBeenCalledWith('m1');
    expect(failed).not.toHaveBeenCalled();
  });

  it('ends as failed after 45 minutes of "processing", and only then offers dismissing', async () => {
    api.createMonitor.mockResolvedValue({ id: 'm1', createStep: 'understand' });
    api.getCreateStatus.mockResolvedValue({ createStatus: 'processing', createStep: 'backfill' });
    const { result, failed } = setup();
    await act(async () => {
      result.current.start('Topic');
      await vi.advanceTimersByTimeAsync(0);
    });
    act(() => result.current.dismiss());
    expect(result.current.state.open).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(44 * 60_000));
    expect(result.current.state.createStatus).toBe('processing');
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(result.current.state).toMatchObject({
      createStatus: 'failed',
      error: 'monitors.createFailed',
      running: false,
    });
    expect(api.getCreateStatus).toHaveBeenCalledTimes(270);
    expect(failed).toHaveBeenCalledTimes(1);
    act(() => result.current.dismiss());
    expect(result.current.state).toMatchObject({ open: false, createStatus: 'idle', error: null });
  });

  it.each([
    [
      'a refused topic',
      () => api.createMonitor.mockRejectedValue(new ApiError('topic_not_meaningful', 400)),
      'monitors.topicNotMeaningful',
    ],
    [
      'any other refusal',
      () => api.createMonitor.mockRejectedValue(new ApiError('Invalid body: topic: too long', 400)),
      'monitors.createFailed',
    ],
    [
      'a pipeline failure',
      () => {
        api.createMonitor.mockResolvedValue({ id: 'm1' });
        api.getCreateStatus.mockResolvedValue({
          createStatus: 'failed',
          createStep: 'backfill',
          createError: 'backfill_failed',
        });
      },
      'monitors.createFailed',
    ],
    [
      'a failed status request',
      () => {
        api.createMonitor.mockResolvedValue({ id: 'm1' });
        api.getCreateStatus.mockRejectedValue(new ApiError('Network error', 0));
      },
      'monitors.createFailed',
    ],
  ])('%s shows its message key and reports the failure', async (_name, arrange, key) => {
    arrange();
    const { result, failed, done } = setup();
    await act(async () => {
      result.current.start('Topic');
    });
    expect(result.current.state).toMatchObject({ open: true, createStatus: 'failed', error: key, running: false });
    expect(failed).toHaveBeenCalledTimes(1);
    expect(done).not.toHaveBeenCalled();
  });

  it('"View later" reports the id and no further status request is made; a blank topic does nothing', async () => {
    api.createMonitor.mockResolvedValue({ id: 'm1', createStep: 'understand' });
    api.getCreateStatus.mockResolvedValue({ createStatus: 'processing', createStep: 'sources' });
    const { result, done } = setup();
    await act(async () => {
      result.current.start('   ');
    });
    expect(api.createMonitor).not.toHaveBeenCalled();
    await act(async () => {
      result.current.start('Topic');
      await vi.advanceTimersByTimeAsync(0);
    });
    act(() => result.current.leaveEarly());
    expect(done).toHaveBeenCalledWith('m1');
    expect(result.current.state).toMatchObject({ open: false, running: false });
    await act(() => vi.advanceTimersByTimeAsync(5 * CREATE_POLL_MS));
    expect(api.getCreateStatus).toHaveBeenCalledTimes(1);
  });

  it('stops polling without writing when the page is gone', async () => {
    api.createMonitor.mockResolvedValue({ id: 'm1', createStep: 'understand' });
    api.getCreateStatus.mockResolvedValue({ createStatus: 'processing', createStep: 'describe' });
    const { result, unmount, done, failed } = setup();
    await act(async () => {
      result.current.start('Topic');
      await vi.advanceTimersByTimeAsync(0);
    });
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(5 * CREATE_POLL_MS));
    expect(api.getCreateStatus).toHaveBeenCalledTimes(1);
    expect(done).not.toHaveBeenCalled();
    expect(failed).not.toHaveBeenCalled();
  });

  it('a refusal that arrives after the page is gone reports nothing', async () => {
    const refusal = deferred<never>();
    api.createMonitor.mockReturnValue(refusal.promise);
    const { result, unmount, done, failed } = setup();
    act(() => result.current.start('Topic'));
    unmount();
    await act(async () => {
      refusal.reject(new ApiError('topic_not_meaningful', 400));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(failed).not.toHaveBeenCalled();
    expect(done).not.toHaveBeenCalled();
  });

  it('a late answer of a run left with "View later" writes nothing, and the next topic is followed afresh', async () => {
    const late = deferred<CreateStatusRecord>();
    api.createMonitor
      .mockResolvedValueOnce({ id: 'm1', createStep: 'understand' })
      .mockResolvedValueOnce({ id: 'm2', createStep: 'understand' });
    api.getCreateStatus.mockImplementation((id: string) =>
      id === 'm1' ? late.promise : Promise.resolve({ createStatus: 'processing', createStep: 'sources' }),
    );
    const { result, done, failed } = setup();
    await act(async () => {
      result.current.start('First');
      await vi.advanceTimersByTimeAsync(0);
    });
    act(() => result.current.leaveEarly());
    await act(async () => {
      late.resolve({ createStatus: 'failed', createStep: 'backfill', createError: 'backfill_failed' });
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(result.current.state).toMatchObject({
      open: false,
      monitorId: 'm1',
      createStatus: 'processing',
      error: null,
    });
    expect(failed).not.toHaveBeenCalled();

    await act(async () => {
      result.current.start('Second');
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(result.current.state).toMatchObject({
      open: true,
      topic: 'Second',
      monitorId: 'm2',
      currentStep: 'sources',
    });
    await act(() => vi.advanceTimersByTimeAsync(2 * CREATE_POLL_MS));
    expect(api.getCreateStatus.mock.calls.map(([id]) => id)).toEqual(['m1', 'm2', 'm2', 'm2']);
    expect(done.mock.calls).toEqual([['m1']]);
    expect(failed).not.toHaveBeenCalled();
  });
});
