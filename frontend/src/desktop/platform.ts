import { isDesktopShell } from './environment';

export type PlatformKind =
  'web' | 'desktop-macos' | 'desktop-windows' | 'desktop-linux' | 'mobile-android' | 'mobile-ios' | 'unknown';

export type Capability =
  | 'systemNotification'
  | 'tray'
  | 'autostart'
  | 'secureStore'
  | 'windowFocus'
  | 'unreadBadge'
  | 'workspacePersistence'
  | 'globalShortcuts'
  | 'externalOpener';

const DESKTOP: readonly Capability[] = [
  'systemNotification',
  'tray',
  'autostart',
  'secureStore',
  'windowFocus',
  'unreadBadge',
  'workspacePersistence',
  'globalShortcuts',
  'externalOpener',
];
const MOBILE: readonly Capability[] = ['systemNotification', 'externalOpener', 'secureStore'];

const CAPABILITIES: Record<PlatformKind, readonly Capability[]> = {
  web: ['externalOpener'],
  'desktop-macos': DESKTOP,
  'desktop-windows': DESKTOP,
  'desktop-linux': DESKTOP,
  'mobile-android': MOBILE,
  'mobile-ios': MOBILE,
  unknown: ['externalOpener'],
};

/**
 * Order matters: Android user agents also name Linux, so the Linux test comes
 * after the mobile ones.
 */
export function platformKindFor(inShell: boolean, userAgent: string | undefined): PlatformKind {
  if (!inShell) return 'web';
  const ua = (userAgent ?? '').toLowerCase();
  if (!ua) return 'unknown';
  if (ua.includes('mac os') || ua.includes('darwin')) return 'desktop-macos';
  if (ua.includes('windows')) return 'desktop-windows';
  if (ua.includes('android')) return 'mobile-android';
  if (ua.includes('iphone') || ua.includes('ipad') || ua.includes('ios')) return 'mobile-ios';
  if (ua.includes('linux')) return 'desktop-linux';
  return 'unknown';
}

export function platformKind(): PlatformKind {
  const ua = typeof navigator === 'undefined' ? undefined : navigator.userAgent;
  return platformKindFor(isDesktopShell(), ua);
}

export function hasCapability(capability: Capability, kind: PlatformKind = platformKind()): boolean {
  return CAPABILITIES[kind].includes(capability);
}
