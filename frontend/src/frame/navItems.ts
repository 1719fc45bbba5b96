import type { TranslationKey } from '@/i18n';
import { paths } from '@/paths';

export type NavItemId = 'home' | 'monitors' | 'manage' | 'notifications' | 'me' | 'community';

export interface NavItem {
  id: NavItemId;
  path: string;
  labelKey: TranslationKey;
  group: 'main' | 'end';
  inTabBar: boolean;
  /** Where its palette command `nav.<id>` stands among the frame's commands. */
  paletteRank: number;
  /** The second key of its G sequence, when it has one. */
  gKey?: string;
}

/**
 * The screens the frame offers, and the one place that decides it: the rail,
 * the tab bar, the palette and the G sequences all read this list, and every
 * path here has its route (a test holds the route table to it). A screen that
 * is not built yet has no entry, so it is offered nowhere.
 */
export const NAV_ITEMS: readonly NavItem[] = [
  {
    id: 'home',
    path: paths.home,
    labelKey: 'nav.home',
    group: 'main',
    inTabBar: true,
    paletteRank: 1,
    gKey: 'h',
  },
  {
    id: 'monitors',
    path: paths.monitors,
    labelKey: 'nav.monitors',
    group: 'main',
    inTabBar: true,
    paletteRank: 2,
    gKey: 'm',
  },
  {
    id: 'manage',
    path: paths.manageMonitors,
    labelKey: 'nav.manage',
    group: 'main',
    inTabBar: false,
    paletteRank: 6,
  },
  {
    id: 'notifications',
    path: paths.notifications,
    labelKey: 'nav.notifications',
    group: 'main',
    inTabBar: true,
    paletteRank: 3,
    gKey: 'n',
  },
  {
    id: 'me',
    path: paths.me,
    labelKey: 'nav.profile',
    group: 'main',
    inTabBar: true,
    paletteRank: 5,
  },
  {
    id: 'community',
    path: paths.community,
    labelKey: 'nav.community',
    group: 'end',
    inTabBar: false,
    paletteRank: 4,
  },
];

/** The G sequences: second key → path. */
export const G_TARGETS: Readonly<Record<string, string>> = Object.fromEntries(
  NAV_ITEMS.flatMap((item) => (item.gKey ? [[item.gKey, item.path]] : [])),
);

/** The wide rail marks only the item whose path is the current path itself. */
export function isRailItemActive(item: NavItem, pathname: string): boolean {
  return pathname === item.path;
}

function atOrBelow(path: string, pathname: string): boolean {
  return pathname === path || pathname.startsWith(`${path}/`);
}

export function isTabActive(item: NavItem, pathname: string): boolean {
  if (item.id === 'monitors') {
    return atOrBelow(item.path, pathname) && !pathname.endsWith('/manage') && !pathname.includes('/settings');
  }
  return atOrBelow(item.path, pathname);
}

/** "99+" above 99; nothing at all for 0. */
export function badgeText(count: number): string | null {
  if (!(count > 0)) return null;
  return count > 99 ? '99+' : String(Math.floor(count));
}
