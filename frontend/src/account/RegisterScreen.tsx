import { useId, useMemo, useState, type FormEvent } from 'react';
import { Link } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { register, requestCode } from './api';
import { AuthLayout } from './AuthLayout';
import {
  AuthInput,
  AuthLabel,
  CodeInput,
  ErrorBox,
  PrimaryButton,
  SendCodeButton,
  authLinkClasses,
} from './authControls';
import { useCompleteSignIn } from './completeSignIn';
import { failureText, isStatus } from './failure';
import { isMainlandDevice } from './mainland';
import { useCountdown } from './useCountdown';

export function RegisterScreen() {
  const { t } = useTranslation();
  const completeSignIn = useCompleteSignIn();
  const mainland = useMemo(() => isMainlandDevice(), []);
  const [email, setEmail] = useState('');
  const [code, setCode] = useState('');
  const [password, setPassword] = useState('');
  const [confirmPassword, setConfirmPassword] = useState('');
  const [accepted, setAccepted] = useState(false);
  const [codeSent, setCodeSent] = useState(false);
  const [alreadyRegistered, setAlreadyRegistered] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const countdown = useCountdown();
  const ids = {
    email: useId(),
    code: useId(),
    password: useId(),
    confirm: useId(),
    terms: useId(),
    note: useId(),
  };

  const sendCode = async () => {
    setError(null);
    setAlreadyRegistered(false);
    setSending(true);
    try {
      await requestCode('/auth/register/send-code', { email });
      setCodeSent(true);
      countdown.start();
    } catch (failure) {
      if (isStatus(failure, 409)) {
        setAlreadyRegistered(true);
      } else {
        if (isStatus(failure, 429)) countdown.start();
        setError(failureText(failure, 'auth.sendFailed'));
      }
    } finally {
      setSending(false);
    }
  };

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    if (submitting) return;
    setError(null);
    if (!accepted) {
      setError(t('auth.acceptTermsRequired'));
      return;
    }
    if (!codeSent) {
      setError(t('auth.requestCodeFirst'));
      return;
    }
    setSubmitting(true);
    try {
      const answer = await register({
        email,
        code,
        password,
        confirmPassword,
        acceptTerms: true,
      });
      await completeSignIn(answer);
    } catch (failure) {
      setError(failureText(failure, 'auth.registerFailed'));
      setSubmitting(false);
    }
  };

  return (
    <AuthLayout title={t('auth.register')} subtitle={t('auth.registerSubtitle')}>
      {mainland ? (
        <p className="mb-4 text-sm">
          <Link to="/login" className={authLinkClasses}>
            {t('auth.preferPhoneLogin')}
          </Link>
        </p>
      ) : null}
      <form onSubmit={(event) => void onSubmit(event)} className="space-y-4">
        <ErrorBox message={error} />
        {alreadyRegistered ? (
          <p role="alert" className="border border-vale-warn/40 bg-vale-warn/10 px-3 py-2 text-sm text-vale-warn">
            {t('auth.emailAlreadyRegistered')}{' '}
            <Link to="/login" className={authLinkClasses}>
              {t('auth.goLogin')}
            </Link>
          </p>
        ) : null}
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
              onChange={(event) => {
                setEmail(event.target.value);
                setAlreadyRegistered(false);
              }}
              placeholder={t('auth.emailPlaceholder')}
              aria-describedby={ids.note}
            />
            <SendCodeButton
              sending={sending}
              secondsLeft={countdown.secondsLeft}
              sent={codeSent}
              ready={email.trim() !== ''}
              onSend={() => void sendCode()}
            />
          </div>
          <p id={ids.note} className="mt-1.5 text-xs text-[#2b1810]/75" aria-live="polite">
            {codeSent ? t('auth.codeSentRegister') : null}
            {countdown.secondsLeft > 0 ? (
              <span className="block">{t('auth.resendInSeconds', { seconds: countdown.secondsLeft })}</span>
            ) : null}
          </p>
        </div>
        <div>
          <AuthLabel htmlFor={ids.code}>{t('auth.codeLabel')}</AuthLabel>
          <CodeInput id={ids.code} value={code} onChange={setCode} />
        </div>
        <div>
          <AuthLabel htmlFor={ids.password} required>
            {t('auth.passwordMin')}
          </AuthLabel>
          <AuthInput
            id={ids.password}
            name="password"
            type="password"
            required
            minLength={6}
            autoComplete="new-password"
            value={password}
            onChange={(event) => setPassword(event.target.value)}
            placeholder={t('auth.passwordPlaceholder')}
          />
        </div>
        <div>
          <AuthLabel htmlFor={ids.confirm} required>
            {t('auth.confirmPassword')}
          </AuthLabel>
          <AuthInput
            id={ids.confirm}
            name="confirmPassword"
            type="password"
            required
            minLength={6}
            autoComplete="new-password"
            value={confirmPassword}
            onChange={(event) => setConfirmPassword(event.target.value)}
            placeholder={t('auth.confirmPlaceholder')}
          />
        </div>
        <div className="flex items-start gap-2 text-sm">
          <input
            id={ids.terms}
            type="checkbox"
            checked={accepted}
            onChange={(event) => setAccepted(event.target.checked)}
            className="mt-0.5 h-4 w-4 accent-[#3a2416]"
          />
          <span>
            <label htmlFor={ids.terms}>{t('auth.acceptTerms')}</label>{' '}
            <Link to="/legal/terms" target="_blank" rel="noopener noreferrer" className={authLinkClasses}>
              {t('auth.termsOfService')}
            </Link>{' '}
            {t('auth.conjunctionAnd')}{' '}
            <Link to="/legal/privacy" target="_blank" rel="noopener noreferrer" className={authLinkClasses}>
              {t('auth.privacyPolicy')}
            </Link>
          </span>
        </div>
        <PrimaryButton disabled={submitting}>
          {submitting ? t('common.submitting') : t('auth.registerSubmit')}
        </PrimaryButton>
      </form>
      <p className="mt-6 text-center text-sm">
        <Link to="/login" className={authLinkClasses}>
          {t('auth.hasAccount')}
        </Link>
      </p>
    </AuthLayout>
  );
}
