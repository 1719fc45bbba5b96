import type { ButtonHTMLAttributes, InputHTMLAttributes, ReactNode } from 'react';
import { cn, focusRing } from '@/kit';
import { useTranslation } from '@/i18n';
import { normalizeCode, normalizePhone } from './phone';
import { sendButtonDisabled, sendButtonLabel, type SendButtonState } from './sendCode';

// The sign-in screens have their own square, ink-bordered look instead of the kit's rounded fields.
export const authInputClasses =
  'h-10 w-full rounded-none border border-[#3a2416] bg-[#f3ead8] px-3 text-sm text-[#2b1810] placeholder:text-[#2b1810]/65 outline-none focus:ring-2 focus:ring-[#3a2416]/35 disabled:opacity-60';

export const authLinkClasses = cn(
  'rounded-sm font-medium text-[#3a2416] underline underline-offset-2 decoration-[#3a2416]/40 hover:decoration-[#3a2416]',
  focusRing,
);

export function AuthLabel({
  htmlFor,
  required,
  children,
}: {
  htmlFor: string;
  required?: boolean;
  children: ReactNode;
}) {
  return (
    <label htmlFor={htmlFor} className="mb-1.5 block text-sm font-medium">
      {children}
      {required ? (
        <span className="ml-0.5 text-vale-accent/70" aria-hidden="true">
          *
        </span>
      ) : null}
    </label>
  );
}

export function AuthInput({ className, ...rest }: InputHTMLAttributes<HTMLInputElement>) {
  return <input className={cn(authInputClasses, className)} {...rest} />;
}

export function PrimaryButton({ className, type = 'submit', ...rest }: ButtonHTMLAttributes<HTMLButtonElement>) {
  return (
    <button
      type={type}
      className={cn(
        'h-10 w-full rounded-none bg-[#3a2416] px-4 text-sm font-semibold text-[#f1e7cf] transition hover:bg-[#4a3020] disabled:cursor-not-allowed disabled:opacity-50',
        focusRing,
        className,
      )}
      {...rest}
    />
  );
}

export function ErrorBox({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p role="alert" className="mb-4 border border-vale-danger/40 bg-vale-danger/10 px-3 py-2 text-sm text-vale-danger">
      {message}
    </p>
  );
}

export function NoticeBox({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p
      role="status"
      className="mb-4 border border-vale-green-text/40 bg-vale-green-text/10 px-3 py-2 text-sm text-vale-green-text"
    >
      {message}
    </p>
  );
}

export interface SendCodeButtonProps extends SendButtonState {
  ready: boolean;
  onSend?: () => void;
  /** On the reset screen's first step the button submits the form. */
  type?: 'button' | 'submit';
}

export function SendCodeButton({ ready, sending, secondsLeft, sent, onSend, type = 'button' }: SendCodeButtonProps) {
  const { t } = useTranslation();
  const state = { sending, secondsLeft, sent };
  const label = sendButtonLabel(state);
  return (
    <button
      type={type}
      onClick={onSend}
      disabled={sendButtonDisabled(ready, state)}
      className={cn(
        'h-10 shrink-0 rounded-none border border-[#3a2416] bg-[#3a2416] px-3 text-xs font-semibold whitespace-nowrap text-[#f1e7cf] transition hover:bg-[#4a3020] disabled:cursor-not-allowed disabled:border-[#3a2416]/40 disabled:bg-[#3a2416]/10 disabled:text-[#2b1810]/70',
        focusRing,
      )}
    >
      {t(label.key, label.params)}
    </button>
  );
}

export function CodeInput({ id, value, onChange }: { id: string; value: string; onChange: (code: string) => void }) {
  return (
    <AuthInput
      id={id}
      name="code"
      value={value}
      onChange={(event) => onChange(normalizeCode(event.target.value))}
      placeholder="000000"
      inputMode="numeric"
      autoComplete="one-time-code"
      className="font-mono tracking-[0.3em]"
    />
  );
}

export function PhoneInput({
  id,
  value,
  onChange,
  describedBy,
}: {
  id: string;
  value: string;
  onChange: (digits: string) => void;
  describedBy?: string;
}) {
  const { t } = useTranslation();
  return (
    <div className="flex min-w-0 flex-1">
      <span
        className="flex h-10 items-center border border-r-0 border-[#3a2416] bg-[#3a2416]/10 px-3 text-sm font-medium"
        aria-hidden="true"
      >
        +86
      </span>
      <AuthInput
        id={id}
        name="phone"
        type="tel"
        value={value}
        onChange={(event) => onChange(normalizePhone(event.target.value))}
        placeholder={t('auth.phonePlaceholder')}
        inputMode="numeric"
        autoComplete="tel-national"
        aria-describedby={describedBy}
        className="min-w-0"
      />
    </div>
  );
}
