import { useEffect, useRef, useState, type RefObject } from 'react';
import {
  getCreateStatus,
  getMonitorIntelligence,
  keepStable,
  listMonitors,
  type MonitorIntelligence,
  type MonitorRecord,
} from '@/monitorModel';
import { startRun, stepRun, type RunAsk, type RunEffect, type RunInput } from './initialRun';

export const INTELLIGENCE_QUERY = '?recentHours=168&briefProfile=weekly_rolling';

export interface InitialRunOptions {
  id: string;
  /** The workspace list as it stands now (read at every pass). */
  rowsRef: RefObject<MonitorRecord[] | undefined>;
  setRows: (next: (previous: MonitorRecord[] | undefined) => MonitorRecord[] | undefined) => void;
  /** Shows what the run learnt; called only while the screen still shows this monitor. */
  onEffect: (effect: RunEffect) => void;
}

async function answerFor(what: RunAsk, id: string, options: InitialRunOptions, live: () => boolean): Promise<RunInput> {
  switch (what) {
    case 'createStatus':
      try {
        return { type: 'createStatus', status: await getCreateStatus(id) };
      } catch {
        return { type: 'createStatus', status: null };
      }
    case 'list': {
      let list: MonitorRecord[];
      try {
        list = await listMonitors(168);
      } catch {
        return { type: 'list', ok: false };
      }
      if (!live()) return { type: 'list', ok: false };
      // The list read here is the workspace's too.
      const kept = keepStable(options.rowsRef.current, list);
      options.rowsRef.current = kept;
      options.setRows(() => kept);
      return { type: 'list', ok: true, row: kept.find((r) => r.id === id) };
    }
    case 'intelligence':
      try {
        const answer: MonitorIntelligence | null = (await getMonitorIntelligence(id, INTELLIGENCE_QUERY)) ?? null;
        return { type: 'intelligence', answer };
      } catch (error) {
        return { type: 'intelligence', answer: null, error };
      }
  }
}

/**
 * Runs the overview's initial run for one monitor; answers `true` while it runs.
 * An answer that arrives after the screen left the monitor is dropped.
 */
export function useInitialRun(options: InitialRunOptions): boolean {
  const [running, setRunning] = useState(true);
  const latest = useRef(options);
  useEffect(() => {
    latest.current = options;
  });
  const { id } = options;

  useEffect(() => {
    let abandoned = false;
    let timer: number | undefined;
    let state = startRun(id, Date.now());
    const findRow = () => latest.current.rowsRef.current?.find((r) => r.id === id);

    const feed = (input: RunInput) => {
      if (abandoned) return;
      const step = stepRun(state, input);
      state = step.state;
      for (const effect of step.effects) {
        if (effect.type === 'rowStatus') {
          latest.current.setRows((previous) =>
            previous?.map((r) =>
              r.id === id ? { ...r, createStatus: effect.createStatus, createStep: effect.createStep } : r,
            ),
          );
        } else {
          latest.current.onEffect(effect);
        }
      }
      const command = step.command;
      if (command.type === 'stop') setRunning(false);
      else if (command.type === 'wait') {
        timer = window.setTimeout(() => feed({ type: 'pass', row: findRow(), now: Date.now() }), command.ms);
      } else void answerFor(command.what, id, latest.current, () => !abandoned).then(feed);
    };
    feed({ type: 'pass', row: findRow(), now: Date.now() });
    return () => {
      abandoned = true;
      window.clearTimeout(timer);
    };
  }, [id]);

  return running;
}
