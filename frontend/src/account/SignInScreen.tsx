import { Fragment, useId, useMemo, useRef, useState, type FormEvent } from 'react';
import { Link, useLocation } from 'react-router-dom';
import { buildSettings } from '@/api';
import { useTranslation } from '@/i18n';
import type { SignInAnswer } from '@/session';
import { requestCode, signInWithEmailCode, signInWithPassword, signInWithPhoneCode, type CodeRequestPath } from './api';
import { AuthLayout } from './AuthLayout';
import {
  AuthInput,
  AuthLabel,
  CodeInput,
  ErrorBox,
  PhoneInput,
  PrimaryButton,
  SendCodeButton,
  authLinkClasses,
} from './authControls';
import { useCompleteSignIn } from './completeSignIn';
import { failureText, isStatus } from './failure';
import { GoogleSignIn } from './GoogleSignIn';
import { isMainlandDevice } from './mainland';
import { isValidPhone } from './phone';
import { signInReturnPath } from './returnPath';
import { initialSignInMode, modeNavigation, type SignInMode } from './signInModes';
import { useCountdown } from './useCountdown';

export function SignInScreen() {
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
  const [otpSent, setOtpSent] = useState(false);
  const [phoneSent, setPhoneSent] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const countdown = useCountdown();

  const ids = {
    email: useId(),
    password: useId(),
    phone: useId(),
    code: useId(),
    phoneNote: useId(),
    emailNote: useId(),
  };

  // A code request still under way when the mode changes must not mark the new mode as sent.
  const modeGeneration = useRef(0);

  const switchMode = (next: SignInMode) => {
    modeGeneration.current += 1;
    setMode(next);
    setError(null);
    setOtpSent(false);
    setPhoneSent(false);
    setOtpCode('');
    setPhoneCode('');
    countdown.reset();
  };

  const finish = async (request: Promise<SignInAnswer>) => {
    setSubmitting(true);
    try {
      await completeSignIn(await request, returnPath);
    } catch (failure) {
      setError(failureText(failure, 'auth.loginFailed'));
      setSubmitting(false);
    }
  };

  const sendCode = async (path: CodeRequestPath, body: Record<string, string>, markSent: () => void) => {
    const generation = modeGeneration.current;
    setError(null);
    setSending(true);
    try {
      await requestCode(path, body);
      if (generation !== modeGeneration.current) return;
      markSent();
      countdown.start();
    } catch (failure) {
      if (generation !== modeGeneration.current) return;
      if (isStatus(failure, 429)) countdown.start();
      setError(failureText(failure, 'auth.sendFailed'));
    } finally {
      setSending(false);
    }
  };

  const sendEmailCode = () => void sendCode('/auth/login/send-code', { email }, () => setOtpSent(true));
  const sendPhoneCode = () => {
    setError(null);
    if (!isValidPhone(phone)) {
      setError(t('auth.phoneInvalid'));
      return;
    }
    void sendCode('/auth/phone/send-code', { phone }, () => setPhoneSent(true));
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (submitting) return;
    setError(null);
    if (mode === 'password') {
      void finish(signInWithPassword(email, password));
    } else if (mode === 'otp') {
      if (otpCode.length !== 6) return;
      void finish(signInWithEmailCode(email, otpCode));
    } else {
      if (phoneCode.length < 4) return;
      if (!isValidPhone(phone)) {
        setError(t('auth.phoneInvalid'));
        return;
      }
      void finish(signInWithPhoneCode(phone, phoneCode));
    }
  };

  const submitDisabled =
    submitting || (mode === 'otp' && otpCode.length !== 6) || (mode === 'phone' && phoneCode.length < 4);
  const sendState = { sending, secondsLeft: countdown.secondsLeft };
  const countdownNote =
    countdown.secondsLeft > 0 ? (
      <span className="block">{t('auth.resendInSeconds', { seconds: countdown.secondsLeft })}</span>
    ) : null;

  return (
    <AuthLayout
      title={t('auth.login')}
      subtitle={mode === 'phone' ? t('auth.loginSubtitlePhone') : t('auth.loginSubtitle')}
    >
      <form onSubmit={onSubmit} noValidate={mode === 'phone'} className="space-y-4" data-mode={mode}>
        {mode === 'phone' ? (
          <div>
            <AuthLabel htmlFor={ids.phone} required>
              {t('auth.phone')}
            </AuthLabel>
            <div className="flex gap-2">
              <PhoneInput id={ids.phone} value={phone} onChange={setPhone} describedBy={ids.phoneNote} />
              <SendCodeButton {...sendState} sent={phoneSent} ready={isValidPhone(phone)} onSend={sendPhoneCode} />
            </div>
            <p id={ids.phoneNote} className="mt-1.5 text-xs text-[#2b1810]/75" aria-live="polite">
              {phoneSent ? t('auth.codeSentPhone') : t('auth.phoneHint')}
              {countdownNote}
            </p>
          </div>
        ) : (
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
                aria-describedby={mode === 'otp' ? ids.emailNote : undefined}
              />
              {mode === 'otp' ? (
                <SendCodeButton {...sendState} sent={otpSent} ready={email.trim() !== ''} onSend={sendEmailCode} />
              ) : null}
            </div>
            {mode === 'otp' ? (
              <p id={ids.emailNote} className="mt-1.5 text-xs text-[#2b1810]/75" aria-live="polite">
                {otpSent ? t('auth.codeSentLogin') : null}
                {countdownNote}
              </p>
            ) : null}
          </div>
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
