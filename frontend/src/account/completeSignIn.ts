import { useCallback } from 'react';
import { useNavigate, type NavigateFunction } from 'react-router-dom';
import { setLanguage } from '@/i18n';
import { resolvePostSignInPath } from '@/onboarding';
import { sessionStore, type SignInAnswer } from '@/session';

/**
 * The one way every sign-in ends: store the session (the store normalizes the
 * user, `id` falling back to `_id`), switch to the user's language, then let
 * the post-sign-in decision pick the screen, replacing the sign-in entry.
 */
export async function completeSignIn(
  answer: SignInAnswer,
  navigate: NavigateFunction,
  from?: string | null,
): Promise<void> {
  sessionStore.getState().setSession(answer.access_token, answer.user);
  const locale = sessionStore.getState().user?.locale;
  if (locale) await setLanguage(locale);
  const target = await resolvePostSignInPath(from);
  navigate(target, { replace: true });
}

export function useCompleteSignIn(): (answer: SignInAnswer, from?: string | null) => Promise<void> {
  const navigate = useNavigate();
  return useCallback((answer, from) => completeSignIn(answer, navigate, from), [navigate]);
}
