// The application's updates: a found package as an object whose operations
// name it by the shell's resource id.
import * as shell from '../generated/commands';
import { listen } from '../core';
import type { DesktopUpdate, DownloadEvent, UpdateMetadata } from '../types';

const UPDATE_CHECK_TIMEOUT_MS = 30_000;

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
        await shell.updaterDownload(rid);
      } finally {
        stop?.();
      }
    },
    async install() {
      await shell.updaterInstall(rid);
    },
    async close() {
      await shell.updaterClose(rid);
    },
  };
}

export async function checkDesktopAppUpdate(): Promise<DesktopUpdate | null> {
  const meta = await shell.updaterCheck(UPDATE_CHECK_TIMEOUT_MS);
  return meta ? handle(meta) : null;
}
