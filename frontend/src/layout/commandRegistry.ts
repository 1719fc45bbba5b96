import { useSyncExternalStore } from 'react';
import type { TranslationKey } from '@/i18n';

export interface KeyChord {
  key: string;
  /** Ctrl or Cmd held (either counts). */
  mod: boolean;
  shift?: boolean;
}

export interface Command {
  id: string;
  labelKey: TranslationKey;
  shortcutLabel?: string;
  chord?: KeyChord;
  run: () => void;
}

type Listener = () => void;

function createCommandRegistry() {
  const entries = new Map<string, Command>();
  let snapshot: readonly Command[] = [];
  const listeners = new Set<Listener>();

  const changed = () => {
    snapshot = [...entries.values()];
    for (const listener of listeners) listener();
  };

  return {
    /** Registers (or replaces) a command by id; the answer removes it unless it was replaced meanwhile. */
    registerCommand(command: Command): () => void {
      // Map keeps the first insertion's position; a replacement goes to the end like a new registration.
      entries.delete(command.id);
      entries.set(command.id, command);
      changed();
      return () => {
        if (entries.get(command.id) !== command) return;
        entries.delete(command.id);
        changed();
      };
    },
    listCommands(): readonly Command[] {
      return snapshot;
    },
    runCommand(id: string): boolean {
      const command = entries.get(id);
      if (!command) return false;
      command.run();
      return true;
    },
    subscribe(listener: Listener): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export const commandRegistry = createCommandRegistry();
export const { registerCommand, listCommands, runCommand } = commandRegistry;

export function useCommands(): readonly Command[] {
  return useSyncExternalStore(commandRegistry.subscribe, commandRegistry.listCommands, commandRegistry.listCommands);
}
