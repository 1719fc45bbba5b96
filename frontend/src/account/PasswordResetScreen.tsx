import { useId, useState, type FormEvent } from 'react';
import { Link } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { confirmPasswordReset, requestCode } from './api';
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
import { failureText, isStatus } from './failure';
import { useCountdown } from './useCountdown';

export function PasswordResetScreen() {
  const { t } = useTranslation();
  const [step, setStep] = useState<1 | 2>(1);
  const [email, setEmail] = useState('');
  const [code, setCode] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [codeSent, setCodeSent] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const countdown = useCountdown();
  const ids = {
    email: useId(),
    code: useId(),
    password: useId(),
    note: useId(),
  };

  const sendCode = async () => {
    if (sending) return;
    setNotice(null);
    setError(null);
    setSending(true);
    try {
      await requestCode('/auth/password-reset/send-code', { email });
      setNotice(t('auth.resetCodeSent'));
      setCodeSent(true);
      countdown.start();
      setStep(2);
    } catch (failure) {
      if (isStatus(failure, 429)) countdown.start();
      setError(failureText(failure, 'auth.sendFailed'));
    } finally {
      setSending(false);
    }
  };

  const confirm = async () => {
    if (submitting) return;
    setNotice(null);
    setError(null);
    setSubmitting(true);
    try {
      await confirmPasswordReset(email, code, newPassword);
      setNotice(t('auth.resetSuccess'));
    } catch (failure) {
      setError(failureText(failure, 'auth.resetFailed'));
    } finally {
      setSubmitting(false);
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void (step === 1 ? sendCode() : confirm());
  };

  const sendState = {
    sending,
    secondsLeft: countdown.secondsLeft,
    sent: codeSent,
    ready: email.trim() !== '',
  };
  const emailField = (
    <div>
      <AuthLabel htmlFor={ids.email} required>
        {t('auth.email')}
      </AuthLabel>
      <div className="flex gap-2">
        <AuthInput
          id={ids.email}
          name="email"
          type="email"
          required
          autoComplete="email"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          placeholder={t('auth.emailPlaceholder')}
        />
        {step === 1 ? <SendCodeButton {...sendState} type="submit" /> : null}
      </div>
    </div>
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
                <SendCodeButton {...sendState} onSend={() => void sendCode()} />
              </div>
              {countdown.secondsLeft > 0 ? (
                <p id={ids.note} className="mt-1.5 text-xs text-[#2b1810]/75">
                  {t('auth.resendInSeconds', {
                    seconds: countdown.secondsLeft,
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
