import { Mail, Smartphone } from 'lucide-react';
import { useId, useState, type FormEvent } from 'react';
import { useTranslation } from '@/i18n';
import { Button, TextInput } from '@/kit';
import { normalizeUser, sessionStore, type SignInAnswer } from '@/session';
import { bindEmail, bindPhone, requestCode } from './api';
import { failureText } from './failure';
import { isValidPhone, normalizeCode, normalizePhone } from './phone';
import { BindSendButton, InlineNotice, SettingsPanel } from './profileControls';
import { useCountdown } from './useCountdown';

export interface BoundFields {
  email?: string;
  phone?: string;
  username: string;
}

/** Session and page both take the new contact details; language and route stay as they are. */
function applyBinding(answer: SignInAnswer, onBound: (fields: BoundFields) => void): void {
  const user = normalizeUser(answer.user);
  sessionStore.getState().setSession(answer.access_token, user);
  const fields: BoundFields = { email: user.email, phone: user.phone, username: user.username };
  sessionStore.getState().patchUser(fields);
  onBound(fields);
}

interface Notices {
  error: string | null;
  success: string | null;
}

const CLEAR: Notices = { error: null, success: null };

function CodeField({ id, value, onChange }: { id: string; value: string; onChange: (code: string) => void }) {
  return (
    <TextInput
      id={id}
      name="code"
      mono
      value={value}
      onChange={(event) => onChange(normalizeCode(event.target.value))}
      placeholder="000000"
      inputMode="numeric"
      autoComplete="one-time-code"
      className="tracking-[0.3em]"
    />
  );
}

export function PhoneBindForm({ phone, onBound }: { phone: string; onBound: (fields: BoundFields) => void }) {
  const { t } = useTranslation();
  const ids = useId();
  const [number, setNumber] = useState('');
  const [code, setCode] = useState('');
  const [sent, setSent] = useState(false);
  const [sending, setSending] = useState(false);
  const [binding, setBinding] = useState(false);
  const [notices, setNotices] = useState<Notices>(CLEAR);
  const countdown = useCountdown();

  async function send() {
    setNotices(CLEAR);
    if (!isValidPhone(number)) {
      setNotices({ error: t('auth.phoneInvalid'), success: null });
      return;
    }
    setSending(true);
    try {
      await requestCode('/auth/phone/bind/send-code', { phone: number });
      setSent(true);
      countdown.start();
    } catch (failure) {
      setNotices({ error: failureText(failure, 'auth.sendFailed'), success: null });
    } finally {
      setSending(false);
    }
  }

  async function submit(event: FormEvent) {
    event.preventDefault();
    setNotices(CLEAR);
    if (!isValidPhone(number)) {
      setNotices({ error: t('auth.phoneInvalid'), success: null });
      return;
    }
    setBinding(true);
    try {
      const answer = await bindPhone(number, code);
      applyBinding(answer, onBound);
      setNotices({ error: null, success: t('profile.phoneBound') });
      setNumber('');
      setCode('');
    } catch (failure) {
      setNotices({ error: failureText(failure, 'auth.loginFailed'), success: null });
    } finally {
      setBinding(false);
    }
  }

  return (
    <SettingsPanel
      icon={<Smartphone className="size-4" />}
      title={t('profile.bindPhone')}
      hint={t('profile.bindPhoneHint')}
      testId="profile-phone"
    >
      <form className="flex flex-col gap-3" onSubmit={(event) => void submit(event)}>
        {phone ? (
          <p className="text-sm text-vale-text">
            {t('profile.phone')}：<span className="font-mono">{phone}</span>
          </p>
        ) : null}
        <InlineNotice {...notices} />
        <label htmlFor={`${ids}-phone`} className="sr-only">
          {t('auth.phone')}
        </label>
        <div className="flex gap-2">
          <div className="flex min-w-0 flex-1">
            <span
              className="flex h-10 items-center rounded-l-md border border-r-0 border-vale-border/35 bg-vale-surface-high/40 px-3 text-sm font-medium"
              aria-hidden="true"
            >
              +86
            </span>
            <TextInput
              id={`${ids}-phone`}
              name="phone"
              type="tel"
              value={number}
              onChange={(event) => setNumber(normalizePhone(event.target.value))}
              placeholder={t('auth.phonePlaceholder')}
              inputMode="numeric"
              autoComplete="tel-national"
              className="min-w-0 rounded-l-none"
            />
          </div>
          <BindSendButton
            ready={isValidPhone(number)}
            sending={sending}
            secondsLeft={countdown.secondsLeft}
            onSend={() => void send()}
          />
        </div>
        <label htmlFor={`${ids}-code`} className="sr-only">
          {t('auth.codeLabel')}
        </label>
        <CodeField id={`${ids}-code`} value={code} onChange={setCode} />
        {sent ? <p className="text-xs text-vale-muted">{t('auth.codeSentPhone')}</p> : null}
        <Button type="submit" size="md" disabled={code.length < 4 || sending || binding}>
          {t('profile.bindPhone')}
        </Button>
      </form>
    </SettingsPanel>
  );
}

export function EmailBindForm({ email, onBound }: { email: string; onBound: (fields: BoundFields) => void }) {
  const { t } = useTranslation();
  const ids = useId();
  const [address, setAddress] = useState('');
  const [code, setCode] = useState('');
  const [sending, setSending] = useState(false);
  const [binding, setBinding] = useState(false);
  const [notices, setNotices] = useState<Notices>(CLEAR);
  const countdown = useCountdown();
  const trimmed = address.trim();

  async function send() {
    setNotices(CLEAR);
    if (trimmed === '') return;
    setSending(true);
    try {
      await requestCode('/auth/email/bind/send-code', { email: trimmed });
      countdown.start();
    } catch (failure) {
      setNotices({ error: failureText(failure, 'auth.sendFailed'), success: null });
    } finally {
      setSending(false);
    }
  }

  async function submit(event: FormEvent) {
    event.preventDefault();
    setNotices(CLEAR);
    setBinding(true);
    try {
      const answer = await bindEmail(trimmed, code);
      applyBinding(answer, onBound);
      setNotices({ error: null, success: t('profile.emailBound') });
      setAddress('');
      setCode('');
    } catch (failure) {
      setNotices({ error: failureText(failure, 'auth.loginFailed'), success: null });
    } finally {
      setBinding(false);
    }
  }

  return (
    <SettingsPanel
      icon={<Mail className="size-4" />}
      title={t('profile.bindEmail')}
      hint={t('profile.bindEmailHint')}
      testId="profile-email"
    >
      <form className="flex flex-col gap-3" onSubmit={(event) => void submit(event)}>
        {email ? (
          <p className="text-sm text-vale-text">
            {t('profile.email')}：<span>{email}</span>
          </p>
        ) : null}
        <InlineNotice {...notices} />
        <label htmlFor={`${ids}-email`} className="sr-only">
          {t('auth.email')}
        </label>
        <div className="flex gap-2">
          <TextInput
            id={`${ids}-email`}
            name="email"
            type="email"
            value={address}
            onChange={(event) => setAddress(event.target.value)}
            placeholder={t('auth.emailPlaceholder')}
            autoComplete="email"
            className="min-w-0 flex-1"
          />
          <BindSendButton
            ready={trimmed !== ''}
            sending={sending}
            secondsLeft={countdown.secondsLeft}
            onSend={() => void send()}
          />
        </div>
        <label htmlFor={`${ids}-code`} className="sr-only">
          {t('auth.codeLabel')}
        </label>
        <CodeField id={`${ids}-code`} value={code} onChange={setCode} />
        <Button type="submit" size="md" disabled={code.length !== 6 || sending || binding}>
          {t('profile.bindEmail')}
        </Button>
      </form>
    </SettingsPanel>
  );
}
