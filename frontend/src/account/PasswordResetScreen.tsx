import { useId, useState, type FormEvent } from 'react';
import { Link } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { GuestQueryProvider } from '@/query';
import { AuthLayout } from './AuthLayout';
import {
  AuthInput,
  AuthLabel,
  CodeInput,
  ErrorBox,
  NoticeBox,
  PrimaryButton,
  SendCodeButton,
  authLinkClasses,
} from './authControls';
import { failureText } from './failure';
import { useGuestRequestCodeMutation, usePasswordResetMutation } from './guestMutations';
import { SendCodeField, codeTargetReady, useCodeSender } from './SendCodeField';

export function PasswordResetScreen() {
  return (
    <GuestQueryProvider>
      <PasswordResetForm />
    </GuestQueryProvider>
  );
}

function PasswordResetForm() {
  const { t } = useTranslation();
  const [step, setStep] = useState<1 | 2>(1);
  const [email, setEmail] = useState('');
  const [code, setCode] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const reset = usePasswordResetMutation();
  const codeRequest = useGuestRequestCodeMutation();
  const sender = useCodeSender({
    request: codeRequest,
    path: '/auth/password-reset/send-code',
    waitAfterRefusal: true,
    onSent: () => {
      setNotice(t('auth.resetCodeSent'));
      setStep(2);
    },
    onFailed: (text) => setError(text),
  });
  const ids = {
    email: useId(),
    code: useId(),
    password: useId(),
    note: useId(),
  };

  const sendCode = () => {
    if (sender.sending) return;
    setNotice(null);
    setError(null);
    sender.send({ email });
  };

  const confirm = () => {
    if (reset.isPending) return;
    setNotice(null);
    setError(null);
    reset.mutate(
      { email, code, newPassword },
      {
        onSuccess: () => setNotice(t('auth.resetSuccess')),
        onError: (failure) => setError(failureText(failure, 'auth.resetFailed')),
      },
    );
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (step === 1) sendCode();
    else confirm();
  };

  const submitting = reset.isPending;
  const emailField = (
    <SendCodeField
      kind="email"
      id={ids.email}
      label={t('auth.email')}
      value={email}
      onChange={setEmail}
      sender={sender}
      withoutButton={step !== 1}
    />
  );

  return (
    <AuthLayout title={t('auth.forgotPassword')} subtitle={t('auth.forgotSubtitle')}>
      <NoticeBox message={notice} />
      <ErrorBox message={error} />
      <form onSubmit={onSubmit} className="space-y-4" data-step={step}>
        {emailField}
        {step === 2 ? (
          <>
            <div>
              <AuthLabel htmlFor={ids.code} required>
                {t('auth.codeLabel')}
              </AuthLabel>
              <div className="flex gap-2">
                <CodeInput id={ids.code} value={code} onChange={setCode} />
                <SendCodeButton
                  sending={sender.sending}
                  secondsLeft={sender.secondsLeft}
                  sent={sender.sent}
                  ready={codeTargetReady('email', email)}
                  onSend={sendCode}
                />
              </div>
              {sender.secondsLeft > 0 ? (
                <p id={ids.note} className="mt-1.5 text-xs text-[#2b1810]/75">
                  {t('auth.resendInSeconds', {
                    seconds: sender.secondsLeft,
                  })}
                </p>
              ) : null}
            </div>
            <div>
              <AuthLabel htmlFor={ids.password} required>
                {t('auth.newPassword')}
              </AuthLabel>
              <AuthInput
                id={ids.password}
                name="newPassword"
                type="password"
                required
                minLength={6}
                autoComplete="new-password"
                value={newPassword}
                onChange={(event) => setNewPassword(event.target.value)}
              />
            </div>
            <PrimaryButton disabled={submitting}>
              {submitting ? t('common.submitting') : t('auth.resetPassword')}
            </PrimaryButton>
          </>
        ) : null}
      </form>
      <p className="mt-6 text-center text-sm">
        <Link to="/login" className={authLinkClasses}>
          {t('auth.backToLogin')}
        </Link>
      </p>
    </AuthLayout>
  );
}
