import { useEffect, useRef, useState } from 'react';
import { cn, focusRing } from '@/kit';
import { useTranslation } from '@/i18n';
import type { SignInAnswer } from '@/session';
import { failureText } from './failure';
import { googleIdApi, loadGoogleIdentity, type GoogleCredentialResponse } from './googleIdentity';
import { useGoogleSignInMutation } from './guestMutations';

const BUSY_AFTER_CLICK_MS = 1500;

function GoogleLogo() {
  return (
    <svg viewBox="0 0 48 48" width="18" height="18" aria-hidden="true" focusable="false">
      <path
        fill="#EA4335"
        d="M24 9.5c3.54 0 6.71 1.22 9.21 3.6l6.85-6.85C35.9 2.38 30.47 0 24 0 14.62 0 6.51 5.38 2.56 13.22l7.98 6.19C12.43 13.72 17.74 9.5 24 9.5z"
      />
      <path
        fill="#4285F4"
        d="M46.98 24.55c0-1.57-.15-3.09-.38-4.55H24v9.02h12.94c-.58 2.96-2.26 5.48-4.78 7.18l7.73 6c4.51-4.18 7.09-10.36 7.09-17.65z"
      />
      <path
        fill="#FBBC05"
        d="M10.53 28.59c-.48-1.45-.76-2.99-.76-4.59s.27-3.14.76-4.59l-7.98-6.19C.92 16.46 0 20.12 0 24c0 3.88.92 7.54 2.56 10.78l7.97-6.19z"
      />
      <path
        fill="#34A853"
        d="M24 48c6.48 0 11.93-2.13 15.89-5.81l-7.73-6c-2.15 1.45-4.92 2.3-8.16 2.3-6.26 0-11.57-4.22-13.47-9.91l-7.98 6.19C6.51 42.62 14.62 48 24 48z"
      />
    </svg>
  );
}

export interface GoogleSignInProps {
  clientId: string;
  onSignedIn: (answer: SignInAnswer) => Promise<void>;
}

/** The Google block: our own button drives Google's hidden one, which owns the sign-in flow. */
export function GoogleSignIn({ clientId, onSignedIn }: GoogleSignInProps) {
  const { t } = useTranslation();
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const hostRef = useRef<HTMLDivElement>(null);
  const initialized = useRef(false);
  const mounted = useRef(true);
  const onSignedInRef = useRef(onSignedIn);
  const googleSignIn = useGoogleSignInMutation((answer) => onSignedInRef.current(answer));

  useEffect(() => {
    onSignedInRef.current = onSignedIn;
  });

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Google keeps the first callback it was given; the mutation sends through the screen's latest state.
  const onCredential = (response: GoogleCredentialResponse) => {
    if (!response.credential) {
      if (mounted.current) {
        setError(t('auth.googleLoginFailed'));
        setBusy(false);
      }
      return;
    }
    setError(null);
    googleSignIn.mutate(response.credential, {
      onSuccess: () => setBusy(false),
      onError: (failure) => {
        setError(failureText(failure, 'auth.googleLoginFailed'));
        setBusy(false);
      },
    });
  };

  const unavailable = () => {
    if (!mounted.current) return;
    setError(t('auth.googleUnavailable'));
    setBusy(false);
  };

  const onClick = async () => {
    if (busy) return;
    setError(null);
    setBusy(true);
    try {
      await loadGoogleIdentity();
    } catch {
      unavailable();
      return;
    }
    if (!mounted.current) return;
    const api = googleIdApi();
    const host = hostRef.current;
    if (!api || !host) {
      unavailable();
      return;
    }
    try {
      if (!initialized.current) {
        api.initialize({
          client_id: clientId,
          callback: onCredential,
          auto_select: false,
          cancel_on_tap_outside: true,
        });
        initialized.current = true;
      }
      if (!host.querySelector('[role="button"]')) {
        host.replaceChildren();
        api.renderButton(host, {
          type: 'standard',
          theme: 'filled_black',
          size: 'large',
          width: 280,
        });
      }
    } catch {
      unavailable();
      return;
    }
    const googleButton = host.querySelector<HTMLElement>('[role="button"]');
    if (!googleButton) {
      unavailable();
      return;
    }
    googleButton.click();
    window.setTimeout(() => {
      if (mounted.current) setBusy(false);
    }, BUSY_AFTER_CLICK_MS);
  };

  return (
    <div className="space-y-3">
      {error ? (
        <p role="alert" className="border border-vale-danger/40 bg-vale-danger/10 px-3 py-2 text-sm text-vale-danger">
          {error}
        </p>
      ) : null}
      <button
        type="button"
        onClick={() => void onClick()}
        disabled={busy}
        className={cn(
          'flex h-10 w-full items-center justify-center gap-2 rounded-none border border-[#3a2416] bg-[#f7f0e2] text-sm font-medium text-[#2b1810] transition hover:bg-[#efe4cf] disabled:cursor-not-allowed disabled:opacity-60',
          focusRing,
        )}
      >
        <GoogleLogo />
        {busy ? t('common.loading') : t('auth.continueWithGoogle')}
      </button>
      <div
        ref={hostRef}
        aria-hidden="true"
        className="pointer-events-none fixed -left-[9999px] top-0 h-px w-px overflow-hidden opacity-0"
      />
    </div>
  );
}
