import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError } from '@/api';
import type { TranslationKey } from '@/i18n';
import { createErrorMessageKey, createMonitor, getCreateStatus, type CreateStatus } from '@/monitors/model';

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

export interface MonitorCreation {
  state: CreationState;
  start: (topic: string) => Promise<void>;
  dismiss: () => void;
  leaveEarly: () => void;
}

interface Run {
  /** Set by "View later"; the run's polling ends at its next step without writing. */
  left: boolean;
  /** Ends the wait between two polls at once. */
  wake: (() => void) | null;
}

function messageOf(error: unknown): unknown {
  return error instanceof ApiError || error instanceof Error ? error.message : undefined;
}

/**
 * Follows one creation from the submitted topic to its end by polling the
 * status. Each creation is a run of its own, so that a "left" run can never be
 * revived by the next submission.
 */
export function useMonitorCreation(callbacks: { done: (id: string) => void; failed: () => void }): MonitorCreation {
  const [state, setState] = useState<CreationState>(IDLE_CREATION);
  // The operations read the state the user saw when they acted.
  const stateRef = useRef(state);
  useEffect(() => {
    stateRef.current = state;
  }, [state]);
  const mounted = useRef(true);
  const run = useRef<Run | null>(null);
  const latest = useRef(callbacks);
  useEffect(() => {
    latest.current = callbacks;
  });

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      run.current?.wake?.();
    };
  }, []);

  const start = useCallback(async (input: string) => {
    const topic = input.trim();
    if (topic === '') return;
    const current: Run = { left: false, wake: null };
    run.current = current;
    const stopped = () => !mounted.current || current.left || run.current !== current;
    setState({
      open: true,
      topic,
      monitorId: null,
      currentStep: 'understand',
      createStatus: 'processing',
      error: null,
      running: true,
    });

    const fail = (error: TranslationKey) => {
      setState((s) => ({ ...s, createStatus: 'failed', error, running: false }));
      latest.current.failed();
    };

    let id: string;
    try {
      const created = await createMonitor(topic);
      if (stopped()) return;
      id = created.id;
      const firstStep =
        typeof created.createStep === 'string' && created.createStep !== '' ? created.createStep : 'understand';
      setState((s) => ({ ...s, monitorId: id, currentStep: firstStep }));
    } catch (error) {
      if (stopped()) return;
      fail(createErrorMessageKey(messageOf(error)));
      return;
    }

    const deadline = Date.now() + CREATE_LIMIT_MS;
    for (;;) {
      if (stopped()) return;
      if (Date.now() >= deadline) {
        fail('monitors.createFailed');
        return;
      }
      try {
        const status = await getCreateStatus(id);
        if (stopped()) return;
        const step =
          typeof status.createStep === 'string' && status.createStep !== ''
            ? status.createStep
            : stateRef.current.currentStep;
        if (status.createStatus === 'failed') {
          setState((s) => ({
            ...s,
            currentStep: step,
            createStatus: 'failed',
            error: createErrorMessageKey(status.createError),
            running: false,
          }));
          latest.current.failed();
          return;
        }
        if (status.createStatus === 'ready') {
          setState((s) => ({ ...s, currentStep: step, createStatus: 'ready', running: false, open: false }));
          latest.current.done(id);
          return;
        }
        setState((s) => ({ ...s, currentStep: step, createStatus: 'processing' }));
      } catch (error) {
        if (stopped()) return;
        fail(createErrorMessageKey(messageOf(error)));
        return;
      }
      await new Promise<void>((resolve) => {
        const timer = setTimeout(() => {
          current.wake = null;
          resolve();
        }, CREATE_POLL_MS);
        current.wake = () => {
          clearTimeout(timer);
          current.wake = null;
          resolve();
        };
      });
    }
  }, []);

  const dismiss = useCallback(() => {
    const s = stateRef.current;
    if (s.running && s.createStatus !== 'failed') return;
    setState((prev) => ({ ...prev, open: false, error: null, createStatus: 'idle' }));
  }, []);

  const leaveEarly = useCallback(() => {
    const s = stateRef.current;
    const current = run.current;
    if (s.monitorId === null || s.createStatus === 'failed' || !current) return;
    current.left = true;
    current.wake?.();
    setState((prev) => ({ ...prev, open: false, running: false }));
    latest.current.done(s.monitorId);
  }, []);

  return { state, start, dismiss, leaveEarly };
}
