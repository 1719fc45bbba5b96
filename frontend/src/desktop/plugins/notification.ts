import { invoke, listen } from './core';

export interface PluginNotification {
  id: number;
  title: string;
  body: string;
  extra: Record<string, unknown>;
  autoCancel: boolean;
}

export interface NotificationAction {
  id?: unknown;
  extra?: Record<string, unknown> | null;
}

export async function sendNotification(n: PluginNotification): Promise<void> {
  await invoke('plugin:notification|notify', { ...n });
}

/** Registers a listener for the plug-in's action events; answers its remover. */
export function onAction(cb: (action: NotificationAction) => void): Promise<() => void> {
  return listen('plugin:notification://action', (payload) => {
    if (payload && typeof payload === 'object') cb(payload as NotificationAction);
  });
}
