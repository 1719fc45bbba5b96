import { useState, type ReactNode } from 'react';
import { useTranslation } from '@/i18n';
import type { GuestMutation } from '@/query';
import type { CodeRequestPath } from './api';
import { AuthInput, AuthLabel, PhoneInput, SendCodeButton } from './authControls';
import { failureText, isStatus } from './failure';
import { isValidPhone } from './phone';
import type { CodeRequest } from './guestMutations';
import { useCountdown } from './useCountdown';

// The e-mail or phone field with its "send code" button and the count-down
// before the next request, shared by sign-in, registration, password reset
// and the two binding forms (in the kit's look, `SettingsSendCodeField`).

/** The code request's mutation: the signed-out screens' guest one, or the signed-in frame's. */
export type CodeRequestMutation = GuestMutation<unknown, CodeRequest>;

export interface CodeSenderOptions {
  request: CodeRequestMutation;
  path: CodeRequestPath;
  /**
   * The signed-out screens: a request refused as too frequent (429) starts the
   * count-down as well, since the service holds the next one back anyway.
   */
  waitAfterRefusal?: boolean;
  onSent?: () => void;
  /** The text to show (the service's message, else "send failed") and the failure itself. */
  onFailed: (text: string, failure: unknown) => void;
}

export interface CodeSender {
  /** Sends the code request; a second one while the first is under way is dropped. */
  send: (body: Record<string, string>) => void;
  sending: boolean;
  /** A code was sent since the last reset. */
  sent: boolean;
  secondsLeft: number;
  /** Forgets the sent state and the count-down; an answer still under way no longer reaches the screen. */
  reset: () => void;
}

export function useCodeSender({
  request,
  path,
  waitAfterRefusal = false,
  onSent,
  onFailed,
}: CodeSenderOptions): CodeSender {
  const countdown = useCountdown();
  const [sent, setSent] = useState(false);
  return {
    send: (body) => {
      if (request.isPending) return;
      request.mutate(
        { path, body },
        {
          onSuccess: () => {
            setSent(true);
            countdown.start();
            onSent?.();
          },
          onError: (failure) => {
            if (waitAfterRefusal && isStatus(failure, 429)) countdown.start();
            onFailed(failureText(failure, 'auth.sendFailed'), failure);
          },
        },
      );
    },
    sending: request.isPending,
    sent,
    secondsLeft: countdown.secondsLeft,
    reset: () => {
      request.reset();
      setSent(false);
      countdown.reset();
    },
  };
}

export interface SendCodeFieldProps {
  kind: 'email' | 'phone';
  id: string;
  label: string;
  value: string;
  onChange: (value: string) => void;
  sender: CodeSender;
  /** Checks the value and sends; without it the button submits the form (the reset screen's first step). */
  onSend?: () => void;
  /** No button beside the field (sign-in with a password, the reset screen's second step). */
  withoutButton?: boolean;
  /** The line under the field, followed by the count-down; it describes the field. */
  note?: { id: string; text: ReactNode };
}

/** Whether the value may be sent: a valid mainland number, or any address (the service checks it). */
export function codeTargetReady(kind: 'email' | 'phone', value: string): boolean {
  return kind === 'phone' ? isValidPhone(value) : value.trim() !== '';
}

/** The field in the signed-out screens' ink-bordered look. */
export function SendCodeField({
  kind,
  id,
  label,
  value,
  onChange,
  sender,
  onSend,
  withoutButton,
  note,
}: SendCodeFieldProps) {
  const { t } = useTranslation();
  const describedBy = note?.id;
  return (
    <div>
      <AuthLabel htmlFor={id} required>
        {label}
      </AuthLabel>
      <div className="flex gap-2">
        {kind === 'phone' ? (
          <PhoneInput id={id} value={value} onChange={onChange} describedBy={describedBy} />
        ) : (
          <AuthInput
            id={id}
            name="email"
            type="email"
            required
            autoComplete="email"
            value={value}
            onChange={(event) => onChange(event.target.value)}
            placeholder={t('auth.emailPlaceholder')}
            aria-describedby={describedBy}
          />
        )}
        {withoutButton ? null : (
          <SendCodeButton
            sending={sender.sending}
            secondsLeft={sender.secondsLeft}
            sent={sender.sent}
            ready={codeTargetReady(kind, value)}
            onSend={onSend}
            type={onSend ? 'button' : 'submit'}
          />
        )}
      </div>
      {note ? (
        <p id={note.id} className="mt-1.5 text-xs text-[#2b1810]/75" aria-live="polite">
          {note.text}
          {sender.secondsLeft > 0 ? (
            <span className="block">{t('auth.resendInSeconds', { seconds: sender.secondsLeft })}</span>
          ) : null}
        </p>
      ) : null}
    </div>
  );
}
