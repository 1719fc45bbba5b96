import { Link } from 'react-router-dom';
import { cn } from './cn';
import { focusRing } from './Button';
import { useTranslation } from '@/i18n';

export type BrandLockupVariant = 'sidebar' | 'auth' | 'compact' | 'icon';

const looks: Record<BrandLockupVariant, { mark: string; size: number; text: string | null }> = {
  sidebar: {
    mark: '/mark.svg',
    size: 20,
    text: 'text-[1.02rem] font-semibold',
  },
  auth: {
    mark: '/mark-on-wood.svg',
    size: 36,
    text: 'text-[22px] font-semibold',
  },
  compact: { mark: '/mark.svg', size: 20, text: 'text-sm font-semibold' },
  icon: { mark: '/mark.svg', size: 20, text: null },
};

export interface BrandLockupProps {
  variant: BrandLockupVariant;
  to: string;
  className?: string;
}

export function BrandLockup({ variant, to, className }: BrandLockupProps) {
  const { t } = useTranslation();
  const look = looks[variant];
  const label = t('brand.ariaLabel');
  return (
    <Link
      to={to}
      aria-label={label}
      title={label}
      data-variant={variant}
      className={cn('brand-lockup inline-flex items-center gap-2 rounded-sm leading-none', focusRing, className)}
    >
      <img src={look.mark} alt="" width={look.size} height={look.size} className="shrink-0" />
      {look.text ? (
        <span className={cn('whitespace-nowrap tracking-wide', look.text)} aria-hidden="true">
          {t('brand.nameLeading')}
          <span className="italic">{t('brand.nameAccent')}</span>
        </span>
      ) : null}
    </Link>
  );
}
