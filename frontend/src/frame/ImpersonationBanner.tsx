import { useId } from 'react';
import { useNavigate } from 'react-router-dom';
import { cn, focusRing } from '@/kit';
import { useTranslation } from '@/i18n';
import { sessionStore, useSession } from '@/session';
import { paths } from '@/paths';

/**
 * Marks an administrator's impersonation session and ends it. The text is the
 * warn colour darkened: the plain token on its own 15 % tint is too faint to read.
 */
export function ImpersonationBanner() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const impersonation = useSession((state) => state.impersonation);
  const email = useSession((state) => state.user?.email);
  const textId = useId();
  if (!impersonation || !email) return null;
  const exit = () => {
    sessionStore.getState().clear();
    navigate(paths.login, { replace: true });
  };
  return (
    <div
      role="region"
      aria-labelledby={textId}
      className="flex items-center gap-3 bg-vale-warn/15 px-4 py-1.5 text-xs text-[#6e4b12]"
      data-testid="impersonation-banner"
    >
      <p id={textId} className="min-w-0 flex-1 truncate" title={t('impersonation.banner', { email })}>
        {t('impersonation.banner', { email })}
      </p>
      <button
        type="button"
        onClick={exit}
        className={cn('shrink-0 rounded-sm font-semibold underline underline-offset-2 hover:no-underline', focusRing)}
      >
        {t('impersonation.exit')}
      </button>
    </div>
  );
}
