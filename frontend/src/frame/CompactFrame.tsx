import type { ReactNode } from 'react';
import { Link, useLocation } from 'react-router-dom';
import { LogOut } from 'lucide-react';
import { BrandLockup, cn, focusRing } from '@/kit';
import { useTranslation } from '@/i18n';
import { NAV_ICONS } from './navIcons';
import { NAV_ITEMS, badgeText, isTabActive } from './navItems';
import { useUnreadCount } from '@/inbox';
import { useSignOut } from './useSignOut';
import { paths } from '@/paths';

export function CompactHeader() {
  const { t } = useTranslation();
  const signOut = useSignOut();
  return (
    <header className="tex-wood flex h-12 shrink-0 items-center justify-between px-4">
      <BrandLockup variant="compact" to={paths.home} className="text-vale-gold" />
      <button
        type="button"
        onClick={() => void signOut()}
        aria-label={t('nav.logout')}
        title={t('nav.logout')}
        className={cn('rounded-md p-1.5 text-vale-gold hover:text-[#f3ead4]', focusRing)}
      >
        <LogOut size={18} aria-hidden="true" />
      </button>
    </header>
  );
}

export function TabBar() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const { count: unread } = useUnreadCount();
  return (
    <nav
      aria-label={t('a11y.primaryNav')}
      data-testid="tab-bar"
      className="tex-wood fixed inset-x-0 bottom-0 z-40 h-[calc(3.5rem+env(safe-area-inset-bottom))] pb-[env(safe-area-inset-bottom)]"
    >
      <ul className="flex h-14 items-stretch">
        {NAV_ITEMS.filter((item) => item.inTabBar).map((item) => {
          const Icon = NAV_ICONS[item.id];
          const active = isTabActive(item, pathname);
          const badge = item.id === 'notifications' ? badgeText(unread) : null;
          return (
            <li key={item.id} className="flex flex-1">
              <Link
                to={item.path}
                aria-current={active ? 'page' : undefined}
                data-nav={item.id}
                className={cn(
                  'relative flex flex-1 flex-col items-center justify-center gap-0.5 text-vale-gold',
                  focusRing,
                  !active && 'text-vale-gold/65',
                )}
              >
                <Icon size={18} aria-hidden="true" />
                <span className="text-[10px] leading-none">{t(item.labelKey)}</span>
                {badge ? (
                  <span
                    data-testid="unread-badge"
                    className="absolute top-1 left-1/2 ml-1.5 min-w-4 rounded-full bg-vale-danger px-1 text-center text-[9px] leading-4 font-semibold text-white"
                  >
                    {badge}
                  </span>
                ) : null}
              </Link>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}

export function CompactFrame({ children }: { children: ReactNode }) {
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <CompactHeader />
      {children}
      <TabBar />
    </div>
  );
}
