import type { ReactNode } from 'react';
import { Link, useLocation } from 'react-router-dom';
import { ChevronsLeft, ChevronsRight, LogOut } from 'lucide-react';
import { BrandLockup, cn, focusRing } from '@/kit';
import { useTranslation } from '@/i18n';
import { NAV_ICONS } from './navIcons';
import { NAV_ITEMS, badgeText, isRailItemActive, type NavItem } from './navItems';
import { useUnreadCount } from '@/inbox';
import { useSignOut } from './useSignOut';
import { useWorkspaceLayout, workspaceLayoutStore } from '@/layout';
import { paths } from '@/paths';

const railButton = cn(
  'flex w-full items-center gap-3 rounded-md px-3 py-2 text-[#eadcc0] transition-colors hover:bg-black/20 hover:text-[#f3ead4]',
  focusRing,
);

function RailItem({
  item,
  collapsed,
  pathname,
  unread,
}: {
  item: NavItem;
  collapsed: boolean;
  pathname: string;
  unread: number;
}) {
  const { t } = useTranslation();
  const Icon = NAV_ICONS[item.id];
  const label = t(item.labelKey);
  const active = isRailItemActive(item, pathname);
  const badge = item.id === 'notifications' ? badgeText(unread) : null;
  return (
    <li>
      <Link
        to={item.path}
        title={label}
        aria-label={collapsed ? label : undefined}
        aria-current={active ? 'page' : undefined}
        data-nav={item.id}
        className={cn(
          'relative flex items-center gap-3 rounded-md px-3 py-2 transition-colors',
          focusRing,
          collapsed && 'justify-center px-0',
          active ? 'tex-leather-dark text-[#f3ead4]' : 'text-[#eadcc0] hover:bg-black/20 hover:text-[#f3ead4]',
        )}
      >
        <Icon size={17} aria-hidden="true" className="shrink-0" />
        {collapsed ? null : <span className="min-w-0 flex-1 truncate font-serif text-[13px]">{label}</span>}
        {badge ? (
          <span
            data-testid="unread-badge"
            className={cn(
              'rounded-full bg-vale-danger px-1.5 text-[10px] leading-4 font-semibold text-white',
              collapsed && 'absolute top-0.5 right-1.5',
            )}
          >
            {badge}
          </span>
        ) : null}
      </Link>
    </li>
  );
}

export function DesktopFrame({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const collapsed = useWorkspaceLayout((state) => state.navCollapsed);
  const { count: unread } = useUnreadCount();
  const signOut = useSignOut();
  const main = NAV_ITEMS.filter((item) => item.group === 'main');
  const end = NAV_ITEMS.filter((item) => item.group === 'end');
  return (
    <div className="flex min-h-0 flex-1">
      <aside
        className={cn(
          'tex-wood flex shrink-0 flex-col py-4 shadow-[inset_-6px_0_10px_-6px_rgb(0_0_0/0.55)] transition-[width] duration-200',
          collapsed ? 'w-16 px-2' : 'w-[216px] px-3',
        )}
        data-collapsed={collapsed}
        data-testid="nav-rail"
      >
        <div className={cn('mb-6 flex', collapsed ? 'justify-center' : 'px-2')}>
          <BrandLockup variant={collapsed ? 'icon' : 'sidebar'} to={paths.home} className="text-[#f3ead4]" />
        </div>
        <nav aria-label={t('a11y.primaryNav')} className="min-h-0 flex-1 overflow-y-auto">
          <ul className="space-y-1">
            {main.map((item) => (
              <RailItem key={item.id} item={item} collapsed={collapsed} pathname={pathname} unread={unread} />
            ))}
          </ul>
        </nav>
        <ul className="space-y-1">
          {end.map((item) => (
            <RailItem key={item.id} item={item} collapsed={collapsed} pathname={pathname} unread={unread} />
          ))}
        </ul>
        <div className="my-3 h-px bg-[#eadcc0]/20" aria-hidden="true" />
        <div className="space-y-1">
          <button
            type="button"
            onClick={() => workspaceLayoutStore.getState().toggleNavCollapsed()}
            aria-label={collapsed ? t('workspace.expandNav') : undefined}
            title={collapsed ? t('workspace.expandNav') : t('workspace.collapseNav')}
            aria-expanded={!collapsed}
            className={cn(railButton, collapsed && 'justify-center px-0')}
          >
            {collapsed ? <ChevronsRight size={17} aria-hidden="true" /> : <ChevronsLeft size={17} aria-hidden="true" />}
            {collapsed ? null : <span className="font-serif text-[13px]">{t('workspace.collapseNav')}</span>}
          </button>
          <button
            type="button"
            onClick={() => void signOut()}
            aria-label={collapsed ? t('nav.logout') : undefined}
            title={t('nav.logout')}
            className={cn(railButton, collapsed && 'justify-center px-0')}
          >
            <LogOut size={17} aria-hidden="true" />
            {collapsed ? null : <span className="font-serif text-[13px]">{t('nav.logout')}</span>}
          </button>
        </div>
      </aside>
      <div className="flex min-w-0 flex-1 flex-col">{children}</div>
    </div>
  );
}
