import { useCallback } from 'react';
import { useNavigate } from 'react-router-dom';
import { useConfirm } from '@/kit';
import { translate } from '@/i18n';
import { sessionStore } from '@/session';
import { paths } from '@/paths';

/** Sign-out after the confirmation; cancelling does nothing. */
export function useSignOut(): () => Promise<void> {
  const confirm = useConfirm();
  const navigate = useNavigate();
  return useCallback(async () => {
    const confirmed = await confirm({
      title: translate('nav.logoutConfirmTitle'),
      description: translate('nav.logoutConfirmDesc'),
      confirmText: translate('nav.logout'),
      danger: true,
    });
    if (!confirmed) return;
    sessionStore.getState().clear();
    navigate(paths.login, { replace: true });
  }, [confirm, navigate]);
}
