export { AppFrame } from './AppFrame';
export { DesktopFrame } from './DesktopFrame';
export { CompactFrame } from './CompactFrame';
export { ImpersonationBanner } from './ImpersonationBanner';
export { CommandPalette } from './CommandPalette';
export { NAV_ITEMS, type NavItem, type NavItemId } from './navItems';
