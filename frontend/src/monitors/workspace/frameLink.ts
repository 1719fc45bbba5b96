// The frame pieces the workspace uses, in one place.
export { registerCommand, useWorkspaceLayout, workspaceLayoutStore } from '@/frame';

import { workspaceLayoutStore } from '@/frame';

export function rememberMonitorId(id: string): void {
  workspaceLayoutStore.getState().rememberMonitorId(id);
}

export function lastMonitorId(): string | null {
  return workspaceLayoutStore.getState().lastMonitorId ?? null;
}
