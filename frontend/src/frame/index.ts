export { AppFrame } from './AppFrame';
export { DesktopFrame } from './DesktopFrame';
export { CompactFrame } from './CompactFrame';
export { BrandLockup, type BrandLockupVariant, type BrandLockupProps } from './BrandLockup';
export { ImpersonationBanner } from './ImpersonationBanner';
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
export { paletteStore, usePalette, type PaletteState } from './paletteStore';
export { CommandPalette } from './CommandPalette';
export { NAV_ITEMS, type NavItem, type NavItemId } from './navItems';
export { useWideViewport } from './useWideViewport';
