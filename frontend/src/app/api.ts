import { serviceClient } from '@/api';
import type { SignInAnswer } from '@/session';

/** Trades an administrator's one-time impersonation code for a session. */
export const exchangeImpersonationCode = (code: string) =>
  serviceClient.post<SignInAnswer>('/auth/impersonate/exchange', { code });
