import { createContext, useContext, type Dispatch, type SetStateAction } from 'react';
import type { MonitorRecord } from '@/monitorModel';

export interface WorkspaceContextValue {
  /** The last answer of the monitor list, failed monitors included; absent before the first answer. */
  rows: MonitorRecord[] | undefined;
  setRows: Dispatch<SetStateAction<MonitorRecord[] | undefined>>;
  listLoading: boolean;
  listError: string;
}

export const WorkspaceContext = createContext<WorkspaceContextValue | null>(null);

export function useMonitorWorkspace(): WorkspaceContextValue {
  const value = useContext(WorkspaceContext);
  if (!value) throw new Error('useMonitorWorkspace must be used within MonitorWorkspaceLayout');
  return value;
}

export interface DecisionFilterBar {
  value: string;
  onChange: (value: string) => void;
}

export interface MonitorIntelValue {
  id: string;
  monitor: MonitorRecord | undefined;
  intelligenceReady: boolean;
  viewerTz: string;
  recentHours: string;
  setDecisionFilterBar: (bar: DecisionFilterBar | null) => void;
}

export const MonitorIntelContext = createContext<MonitorIntelValue | null>(null);

export function useMonitorIntel(): MonitorIntelValue {
  const value = useContext(MonitorIntelContext);
  if (!value) throw new Error('useMonitorIntel must be used within MonitorIntelLayout');
  return value;
}
