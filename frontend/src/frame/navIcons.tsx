import { Bell, House, LayoutGrid, List, MessagesSquare, User, type LucideIcon } from 'lucide-react';
import type { NavItemId } from './navItems';

export const NAV_ICONS: Record<NavItemId, LucideIcon> = {
  home: House,
  monitors: LayoutGrid,
  manage: List,
  notifications: Bell,
  me: User,
  community: MessagesSquare,
};
