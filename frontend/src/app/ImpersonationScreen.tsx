import { useEffect, useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { serviceMessage } from '@/api';
import { setLanguage, translate, useTranslation } from '@/i18n';
import { sessionStore, type SignInAnswer } from '@/session';
import { paths } from '@/paths';
import { GuestQueryProvider, useGuestMutation } from '@/query';
import { exchangeImpersonationCode } from './api';

const LANDING_PATH = paths.monitors;

/** The exchange code of the address's fragment: `#code=…`, or the whole fragment. */
export function readExchangeCode(hash: string): string {
  const fragment = hash.replace(/^#/, '').trim();
  const fromQuery = new URLSearchParams(fragment).get('code');
  return (fromQuery ?? fragment).trim();
}

// A code works once; a second mount of the screen must share the first request.
const exchanges = new Map<string, Promise<SignInAnswer>>();

function exchange(code: string): Promise<SignInAnswer> {
  let pending = exchanges.get(code);
  if (!pending) {
    pending = exchangeImpersonationCode(code).catch((failure: unknown) => {
      // A refused code may be tried again from a fresh link.
      exchanges.delete(code);
      throw failure;
    });
    exchanges.set(code, pending);
  }
  return pending;
}

export function ImpersonationScreen() {
  return (
    <GuestQueryProvider>
      <ImpersonationExchange />
    </GuestQueryProvider>
  );
}

function ImpersonationExchange() {
  const { t } = useTranslation();
  const location = useLocation();
  const navigate = useNavigate();
  const code = readExchangeCode(location.hash);
  const [error, setError] = useState<string | null>(null);

  // A write, not a query: the exchange spends a one-time code and makes the
  // session, before the signed-in frame (and its query client) exists.
  const exchangeCode = useGuestMutation(exchange);
  const start = useRef(exchangeCode.mutate);
  useEffect(() => {
    start.current = exchangeCode.mutate;
  });
  useEffect(() => {
    if (!code) return;
    start.current(code, {
      onSuccess: (answer) => {
        sessionStore.getState().setSession(answer.access_token, answer.user, true);
        const locale = sessionStore.getState().user?.locale;
        if (locale) void setLanguage(locale);
        // The code must not stay in the history, where Back would reach it.
        window.history.replaceState(null, '', LANDING_PATH);
        navigate(LANDING_PATH, { replace: true });
      },
      onError: (failure) => setError(serviceMessage(failure) || translate('impersonation.failed')),
    });
  }, [code, navigate]);

  let text = t('impersonation.exchanging');
  let tone = 'text-vale-muted';
  if (!code) {
    text = t('impersonation.missingCode');
    tone = 'text-vale-danger';
  } else if (error !== null) {
    text = error;
    tone = 'text-vale-danger';
  }
  return (
    <main className="tex-linen flex min-h-screen items-center justify-center p-6">
      <p className={`font-sans text-sm ${tone}`} role={tone === 'text-vale-danger' ? 'alert' : 'status'}>
        {text}
      </p>
    </main>
  );
}
