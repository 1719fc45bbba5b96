import { useId, useMemo, useState, type FormEvent } from 'react';
import { Link } from 'react-router-dom';
import { useTranslation } from '@/i18n';
import { GuestQueryProvider } from '@/query';
import { AuthLayout } from './AuthLayout';
import { AuthInput, AuthLabel, CodeInput, ErrorBox, PrimaryButton, authLinkClasses } from './authControls';
import { failureText, isStatus } from './failure';
import { isMainlandDevice } from './mainland';
import { useGuestRequestCodeMutation, useRegisterMutation } from './guestMutations';
import { SendCodeField, useCodeSender } from './SendCodeField';

export function RegisterScreen() {
  return (
    <GuestQueryProvider>
      <RegisterForm />
    </GuestQueryProvider>
  );
}

function RegisterForm() {
  const { t } = useTranslation();
  const mainland = useMemo(() => isMainlandDevice(), []);
  const [email, setEmail] = useState('');
  const [code, setCode] = useState('');
  const [password, setPassword] = useState('');
  const [confirmPassword, setConfirmPassword] = useState('');
  const [accepted, setAccepted] = useState(false);
  const [alreadyRegistered, setAlreadyRegistered] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const registration = useRegisterMutation();
  const codeRequest = useGuestRequestCodeMutation();
  const sender = useCodeSender({
    request: codeRequest,
    path: '/auth/register/send-code',
    waitAfterRefusal: true,
    onFailed: (text, failure) => {
      // An address already registered is not a refused request: no count-down, a way to sign in instead.
      if (isStatus(failure, 409)) setAlreadyRegistered(true);
      else setError(text);
    },
  });
  const ids = {
    email: useId(),
    code: useId(),
    password: useId(),
    confirm: useId(),
    terms: useId(),
    note: useId(),
  };

  const sendCode = () => {
    setError(null);
    setAlreadyRegistered(false);
    sender.send({ email });
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (registration.isPending) return;
    setError(null);
    if (!accepted) {
      setError(t('auth.acceptTermsRequired'));
      return;
    }
    if (!sender.sent) {
      setError(t('auth.requestCodeFirst'));
      return;
    }
    registration.mutate(
      { email, code, password, confirmPassword, acceptTerms: true },
      { onError: (failure) => setError(failureText(failure, 'auth.registerFailed')) },
    );
  };
  const submitting = registration.isPending;

  return (
    <AuthLayout title={t('auth.register')} subtitle={t('auth.registerSubtitle')}>
      {mainland ? (
        <p className="mb-4 text-sm">
          <Link to="/login" className={authLinkClasses}>
            {t('auth.preferPhoneLogin')}
          </Link>
        </p>
      ) : null}
      <form onSubmit={onSubmit} className="space-y-4">
        <ErrorBox message={error} />
        {alreadyRegistered ? (
          <p role="alert" className="border border-vale-warn/40 bg-vale-warn/10 px-3 py-2 text-sm text-vale-warn">
            {t('auth.emailAlreadyRegistered')}{' '}
            <Link to="/login" className={authLinkClasses}>
              {t('auth.goLogin')}
            </Link>
          </p>
        ) : null}
        <SendCodeField
          kind="email"
          id={ids.email}
          label={t('auth.email')}
          value={email}
          onChange={(value) => {
            setEmail(value);
            setAlreadyRegistered(false);
          }}
          sender={sender}
          onSend={sendCode}
          note={{ id: ids.note, text: sender.sent ? t('auth.codeSentRegister') : null }}
        />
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
