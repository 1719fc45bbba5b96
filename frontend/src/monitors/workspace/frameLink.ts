// The frame pieces the workspace uses, in one place.
export { DrawnMark, registerCommand, useWorkspaceLayout, workspaceLayoutStore } from '@/layout';

import { workspaceLayoutStore } from '@/layout';

export function rememberMonitorId(id: string): void {
  workspaceLayoutStore.getState().rememberMonitorId(id);
}

export function lastMonitorId(): string | null {
  return workspaceLayoutStore.getState().lastMonitorId ?? null;
}
