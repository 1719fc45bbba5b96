import type { TranslationKey } from '@/i18n';

export const RESEND_SECONDS = 60;

export interface SendButtonState {
  sending: boolean;
  secondsLeft: number;
  sent: boolean;
}

export function sendButtonLabel({ sending, secondsLeft, sent }: SendButtonState): {
  key: TranslationKey;
  params?: { seconds: number };
} {
  if (sending) return { key: 'common.sending' };
  if (secondsLeft > 0) return { key: 'auth.resendInSeconds', params: { seconds: secondsLeft } };
  if (sent) return { key: 'auth.resendCode' };
  return { key: 'auth.sendCode' };
}

export function sendButtonDisabled(ready: boolean, { sending, secondsLeft }: SendButtonState): boolean {
  return !ready || sending || secondsLeft > 0;
}
