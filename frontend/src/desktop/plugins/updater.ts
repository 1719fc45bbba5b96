import { invoke, listen } from './core';

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** A package the updater has found and verified the manifest for. */
export interface DesktopUpdate {
  readonly version: string;
  readonly notes?: string;
  download(onEvent?: (event: DownloadEvent) => void): Promise<void>;
  install(): Promise<void>;
  close(): Promise<void>;
}

interface UpdateMetadata {
  rid: number;
  version: string;
  notes?: string;
}

function handle(meta: UpdateMetadata): DesktopUpdate {
  const { rid } = meta;
  return {
    version: meta.version,
    notes: meta.notes,
    async download(onEvent) {
      const stop = onEvent
        ? await listen(`plugin:updater://download/${rid}`, (payload) => onEvent(payload as DownloadEvent))
        : null;
      try {
        await invoke('plugin:updater|download', { rid });
      } finally {
        stop?.();
      }
    },
    async install() {
      await invoke('plugin:updater|install', { rid });
    },
    async close() {
      await invoke('plugin:updater|close', { rid });
    },
  };
}

export async function check(timeoutMs: number): Promise<DesktopUpdate | null> {
  const meta = await invoke<UpdateMetadata | null>('plugin:updater|check', { timeout: timeoutMs });
  return meta ? handle(meta) : null;
}
