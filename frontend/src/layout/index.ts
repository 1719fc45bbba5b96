// What the frame shares with the screens inside it: the remembered workspace
// layout, the wide-viewport test, the command registry and the palette. Below
// the screens and the frame alike, so a screen can use them without reaching
// up into the frame that hosts it.
export {
  workspaceLayoutStore,
  useWorkspaceLayout,
  LAYOUT_STORAGE_KEY,
  type WorkspaceLayout,
  type WorkspaceLayoutState,
  type LayoutShellFile,
} from './workspaceLayoutStore';
export {
  commandRegistry,
  registerCommand,
  listCommands,
  runCommand,
  useCommands,
  type Command,
  type KeyChord,
} from './commandRegistry';
export { paletteStore, usePalette, filterPaletteCommands, type PaletteState } from './paletteStore';
export { useWideViewport } from './useWideViewport';
export {
  afterPaint,
  DrawnMark,
  measureOnce,
  measureSince,
  timedAnswer,
  timingNow,
  TIMING,
  type DrawnTab,
} from './timing';
