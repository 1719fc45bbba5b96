import { Fragment, useId, useMemo, useState, type FormEvent } from 'react';
import { Link, useLocation } from 'react-router-dom';
import { buildSettings } from '@/api';
import { useTranslation } from '@/i18n';
import { GuestQueryProvider } from '@/query';
import { AuthLayout } from './AuthLayout';
import { AuthInput, AuthLabel, CodeInput, ErrorBox, PrimaryButton, authLinkClasses } from './authControls';
import { useCompleteSignIn } from './completeSignIn';
import { failureText } from './failure';
import { GoogleSignIn } from './GoogleSignIn';
import { isMainlandDevice } from './mainland';
import { isValidPhone } from './phone';
import { signInReturnPath } from './returnPath';
import { useGuestRequestCodeMutation, useSignInMutation, type Credentials } from './guestMutations';
import { SendCodeField, useCodeSender } from './SendCodeField';
import { initialSignInMode, modeNavigation, type SignInMode } from './signInModes';

export function SignInScreen() {
  return (
    <GuestQueryProvider>
      <SignInForm />
    </GuestQueryProvider>
  );
}

function SignInForm() {
  const { t } = useTranslation();
  const location = useLocation();
  const completeSignIn = useCompleteSignIn();
  const returnPath = signInReturnPath(location.state, location.search);
  const mainland = useMemo(() => isMainlandDevice(), []);
  const googleClientId = buildSettings.googleClientId.trim();

  const [mode, setMode] = useState<SignInMode>(() => initialSignInMode(mainland));
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [phone, setPhone] = useState('');
  const [otpCode, setOtpCode] = useState('');
  const [phoneCode, setPhoneCode] = useState('');
  const [error, setError] = useState<string | null>(null);
  const signIn = useSignInMutation(returnPath);
  // One sender for the mode shown; a mode change resets it, so a request
  // still under way marks nothing in the new mode.
  const codeRequest = useGuestRequestCodeMutation();
  const sender = useCodeSender({
    request: codeRequest,
    path: mode === 'phone' ? '/auth/phone/send-code' : '/auth/login/send-code',
    waitAfterRefusal: true,
    onFailed: (text) => setError(text),
  });

  const ids = {
    email: useId(),
    password: useId(),
    phone: useId(),
    code: useId(),
    phoneNote: useId(),
    emailNote: useId(),
  };

  const switchMode = (next: SignInMode) => {
    setMode(next);
    setError(null);
    setOtpCode('');
    setPhoneCode('');
    sender.reset();
  };

  const finish = (credentials: Credentials) =>
    signIn.mutate(credentials, { onError: (failure) => setError(failureText(failure, 'auth.loginFailed')) });

  const sendEmailCode = () => {
    setError(null);
    sender.send({ email });
  };
  const sendPhoneCode = () => {
    setError(null);
    if (!isValidPhone(phone)) {
      setError(t('auth.phoneInvalid'));
      return;
    }
    sender.send({ phone });
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (signIn.isPending) return;
    setError(null);
    if (mode === 'password') {
      finish({ mode, account: email, password });
    } else if (mode === 'otp') {
      if (otpCode.length !== 6) return;
      finish({ mode, email, code: otpCode });
    } else {
      if (phoneCode.length < 4) return;
      if (!isValidPhone(phone)) {
        setError(t('auth.phoneInvalid'));
        return;
      }
      finish({ mode, phone, code: phoneCode });
    }
  };

  const submitting = signIn.isPending;
  const submitDisabled =
    submitting || (mode === 'otp' && otpCode.length !== 6) || (mode === 'phone' && phoneCode.length < 4);

  return (
    <AuthLayout
      title={t('auth.login')}
      subtitle={mode === 'phone' ? t('auth.loginSubtitlePhone') : t('auth.loginSubtitle')}
    >
      <form onSubmit={onSubmit} noValidate={mode === 'phone'} className="space-y-4" data-mode={mode}>
        {mode === 'phone' ? (
          <SendCodeField
            kind="phone"
            id={ids.phone}
            label={t('auth.phone')}
            value={phone}
            onChange={setPhone}
            sender={sender}
            onSend={sendPhoneCode}
            note={{ id: ids.phoneNote, text: sender.sent ? t('auth.codeSentPhone') : t('auth.phoneHint') }}
          />
        ) : (
          <SendCodeField
            kind="email"
            id={ids.email}
            label={t('auth.email')}
            value={email}
            onChange={setEmail}
            sender={sender}
            onSend={sendEmailCode}
            withoutButton={mode !== 'otp'}
            note={
              mode === 'otp' ? { id: ids.emailNote, text: sender.sent ? t('auth.codeSentLogin') : null } : undefined
            }
          />
        )}

        {mode === 'password' ? (
          <div>
            <AuthLabel htmlFor={ids.password} required>
              {t('auth.password')}
            </AuthLabel>
            <AuthInput
              id={ids.password}
              name="password"
              type="password"
              required
              autoComplete="current-password"
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              placeholder={t('auth.password')}
            />
            <div className="mt-1.5 text-right text-xs">
              <Link to="/forgot-password" className={authLinkClasses}>
                {t('auth.forgotPasswordQuestion')}
              </Link>
            </div>
          </div>
        ) : (
          <div>
            <AuthLabel htmlFor={ids.code} required>
              {t('auth.codeLabel')}
            </AuthLabel>
            <CodeInput
              id={ids.code}
              value={mode === 'otp' ? otpCode : phoneCode}
              onChange={mode === 'otp' ? setOtpCode : setPhoneCode}
            />
          </div>
        )}

        <PrimaryButton disabled={submitDisabled}>{submitting ? '…' : t('auth.login')}</PrimaryButton>
        {/* Under the button: an error that appears moves nothing the user is working with. */}
        <ErrorBox message={error} />
      </form>

      <div className="my-6 flex items-center gap-3 text-xs text-[#2b1810]/70">
        <span className="h-px flex-1 bg-[#3a2416]/30" aria-hidden="true" />
        {t('auth.orDivider')}
        <span className="h-px flex-1 bg-[#3a2416]/30" aria-hidden="true" />
      </div>

      {googleClientId !== '' ? (
        <div className="mb-6">
          <GoogleSignIn clientId={googleClientId} onSignedIn={(answer) => completeSignIn(answer, returnPath)} />
        </div>
      ) : null}

      <nav
        aria-label={t('auth.loginModeNav')}
        className="flex flex-wrap items-center justify-center gap-x-2 gap-y-1 text-sm"
      >
        {modeNavigation(mainland, mode).map((entry) => (
          <Fragment key={entry.mode}>
            <button type="button" onClick={() => switchMode(entry.mode)} className={authLinkClasses}>
              {t(entry.labelKey)}
            </button>
            <span aria-hidden="true" className="text-[#2b1810]/60">
              ·
            </span>
          </Fragment>
        ))}
        <Link to="/register" className={authLinkClasses}>
          {t('auth.emailRegisterInstead')}
        </Link>
      </nav>
    </AuthLayout>
  );
}
