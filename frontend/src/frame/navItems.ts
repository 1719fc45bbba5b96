import type { TranslationKey } from '@/i18n';
import { paths } from '@/paths';

export type NavItemId = 'home' | 'monitors' | 'manage' | 'notifications' | 'me' | 'community';

export interface NavItem {
  id: NavItemId;
  path: string;
  labelKey: TranslationKey;
  group: 'main' | 'end';
  inTabBar: boolean;
}

export const NAV_ITEMS: readonly NavItem[] = [
  {
    id: 'home',
    path: paths.home,
    labelKey: 'nav.home',
    group: 'main',
    inTabBar: true,
  },
  {
    id: 'monitors',
    path: paths.monitors,
    labelKey: 'nav.monitors',
    group: 'main',
    inTabBar: true,
  },
  {
    id: 'manage',
    path: paths.manageMonitors,
    labelKey: 'nav.manage',
    group: 'main',
    inTabBar: false,
  },
  {
    id: 'notifications',
    path: paths.notifications,
    labelKey: 'nav.notifications',
    group: 'main',
    inTabBar: true,
  },
  {
    id: 'me',
    path: paths.me,
    labelKey: 'nav.profile',
    group: 'main',
    inTabBar: true,
  },
  {
    id: 'community',
    path: paths.community,
    labelKey: 'nav.community',
    group: 'end',
    inTabBar: false,
  },
];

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
