import type { Command, KeyChord } from '@/layout';
import { G_TARGETS } from './navItems';

export const G_SEQUENCE_MS = 800;

export interface KeyInput {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export function chordMatches(chord: KeyChord, event: KeyInput): boolean {
  const mod = event.ctrlKey || event.metaKey;
  return mod === chord.mod && event.shiftKey === (chord.shift ?? false) && event.key.toLowerCase() === chord.key;
}

/** Keys that only modify the next one: pressing one alone (Shift for a capital N) leaves a G sequence pending. */
const MODIFIER_KEYS = new Set([
  'Shift',
  'Control',
  'Alt',
  'Meta',
  'AltGraph',
  'CapsLock',
  'Fn',
  'OS',
  'Hyper',
  'Super',
]);

/** Typing somewhere must never trigger a shortcut. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const element = target as HTMLElement;
  const tag = element.tagName.toLowerCase();
  return tag === 'input' || tag === 'textarea' || tag === 'select' || element.isContentEditable;
}

export interface FrameKeyHandlerDeps {
  commands: () => readonly Command[];
  navigate: (path: string) => void;
  now?: () => number;
}

/**
 * The frame's one key-down handler: chords of the registered commands first,
 * then the second key of a pending G sequence, then a new G sequence.
 */
export function createFrameKeyHandler({ commands, navigate, now = Date.now }: FrameKeyHandlerDeps) {
  let gPendingSince: number | null = null;
  return (event: KeyboardEvent) => {
    if (isTypingTarget(event.target)) return;
    if (MODIFIER_KEYS.has(event.key)) return;
    for (const command of commands()) {
      if (command.chord && chordMatches(command.chord, event)) {
        event.preventDefault();
        gPendingSince = null;
        command.run();
        return;
      }
    }
    if (gPendingSince !== null) {
      const fresh = now() - gPendingSince <= G_SEQUENCE_MS;
      gPendingSince = null;
      const target = G_TARGETS[event.key.toLowerCase()];
      if (fresh && target) {
        event.preventDefault();
        navigate(target);
      }
      return;
    }
    if (event.key.toLowerCase() === 'g' && !event.ctrlKey && !event.metaKey && !event.altKey) {
      gPendingSince = now();
    }
  };
}
