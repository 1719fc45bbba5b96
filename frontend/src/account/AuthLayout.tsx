import type { ReactNode } from 'react';
import { publicSiteLabel } from '@/api';
import { BrandLockup } from '@/kit';
import { useTranslation } from '@/i18n';

export interface AuthLayoutProps {
  title: string;
  subtitle?: string;
  children: ReactNode;
}

/** Dark-brown hero with the motto on the left (wide viewports only), the form on cream paper on the right. */
export function AuthLayout({ title, subtitle, children }: AuthLayoutProps) {
  const { t } = useTranslation();
  return (
    <div className="grid min-h-screen bg-[#f7f0e2] text-[#2b1810] md:grid-cols-2">
      <aside className="hidden flex-col justify-between bg-[#3a2416] p-10 text-[#f1e7cf] md:flex">
        <BrandLockup variant="auth" to="/login" className="self-start text-[#f1e7cf]" />
        <div className="max-w-md">
          <p
            className="font-serif text-[34px] leading-tight font-semibold whitespace-pre-line"
            data-testid="hero-title"
          >
            {t('auth.heroTitle')}
          </p>
          <div className="my-6 h-px w-16 bg-[#f1e7cf]/70" aria-hidden="true" />
          <p className="text-base leading-relaxed whitespace-pre-line text-[#f1e7cf]/85">{t('auth.heroSub')}</p>
        </div>
        <p className="text-xs tracking-widest text-[#f1e7cf]/70">{t('share.site', { site: publicSiteLabel() })}</p>
      </aside>
      {/* Anchored at the top, not centred: a message that appears under a form must not move the form. */}
      <main className="flex items-start justify-center px-6 py-12 md:pt-[12vh]">
        <div className="w-full max-w-[24rem]">
          <BrandLockup variant="compact" to="/login" className="mb-8 text-[#2b1810] md:hidden" />
          <h1 className="font-serif text-2xl font-semibold">{title}</h1>
          {subtitle ? <p className="mt-2 text-sm text-[#2b1810]/75">{subtitle}</p> : null}
          <div className="mt-8">{children}</div>
        </div>
      </main>
    </div>
  );
}
