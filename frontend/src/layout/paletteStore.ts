import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import type { TranslationKey } from '@/i18n';
import type { Command } from './commandRegistry';

export interface PaletteState {
  open: boolean;
  query: string;
  openPalette(): void;
  closePalette(): void;
  toggle(): void;
  setQuery(query: string): void;
}

export const paletteStore = createStore<PaletteState>()((set, get) => ({
  open: false,
  query: '',
  openPalette: () => set({ open: true, query: '' }),
  closePalette: () => set({ open: false, query: '' }),
  toggle: () => (get().open ? set({ open: false, query: '' }) : set({ open: true })),
  setQuery: (query) => set({ query }),
}));

export function usePalette<T>(selector: (state: PaletteState) => T): T {
  return useStore(paletteStore, selector);
}

export const PALETTE_TOGGLE_ID = 'palette.toggle';

/** The palette's rows: every command but the palette's own, narrowed by label or id. */
export function filterPaletteCommands(
  commands: readonly Command[],
  query: string,
  label: (key: TranslationKey) => string,
): Command[] {
  const needle = query.trim().toLowerCase();
  return commands.filter((command) => {
    if (command.id === PALETTE_TOGGLE_ID) return false;
    if (needle === '') return true;
    return label(command.labelKey).toLowerCase().includes(needle) || command.id.includes(needle);
  });
}
