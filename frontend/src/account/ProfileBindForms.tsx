import { Mail, Smartphone } from 'lucide-react';
import { useId, useState, type FormEvent } from 'react';
import { useTranslation } from '@/i18n';
import { Button, TextInput } from '@/kit';
import { failureText } from './failure';
import { isValidPhone, normalizeCode } from './phone';
import { InlineNotice, SettingsPanel } from './profileControls';
import { boundFields, useBindMutation, useRequestCodeMutation, type BoundFields } from './queries';
import { useCodeSender } from './SendCodeField';
import { SettingsSendCodeField } from './SettingsSendCodeField';

export type { BoundFields } from './queries';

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
  const [notices, setNotices] = useState<Notices>(CLEAR);
  const binding = useBindMutation();
  const codeRequest = useRequestCodeMutation();
  const sender = useCodeSender({
    request: codeRequest,
    path: '/auth/phone/bind/send-code',
    onFailed: (text) => setNotices({ error: text, success: null }),
  });

  function send() {
    setNotices(CLEAR);
    if (!isValidPhone(number)) {
      setNotices({ error: t('auth.phoneInvalid'), success: null });
      return;
    }
    sender.send({ phone: number });
  }

  function submit(event: FormEvent) {
    event.preventDefault();
    setNotices(CLEAR);
    if (!isValidPhone(number)) {
      setNotices({ error: t('auth.phoneInvalid'), success: null });
      return;
    }
    binding.mutate(
      { kind: 'phone', value: number, code },
      {
        onSuccess: (answer) => {
          onBound(boundFields(answer));
          setNotices({ error: null, success: t('profile.phoneBound') });
          setNumber('');
          setCode('');
        },
        onError: (failure) => setNotices({ error: failureText(failure, 'auth.loginFailed'), success: null }),
      },
    );
  }

  return (
    <SettingsPanel
      icon={<Smartphone className="size-4" />}
      title={t('profile.bindPhone')}
      hint={t('profile.bindPhoneHint')}
      testId="profile-phone"
    >
      <form className="flex flex-col gap-3" onSubmit={submit}>
        {phone ? (
          <p className="text-sm text-vale-text">
            {t('profile.phone')}：<span className="font-mono">{phone}</span>
          </p>
        ) : null}
        <InlineNotice {...notices} />
        <SettingsSendCodeField
          kind="phone"
          id={`${ids}-phone`}
          label={t('auth.phone')}
          value={number}
          onChange={setNumber}
          sender={sender}
          onSend={send}
        />
        <label htmlFor={`${ids}-code`} className="sr-only">
          {t('auth.codeLabel')}
        </label>
        <CodeField id={`${ids}-code`} value={code} onChange={setCode} />
        {sender.sent ? <p className="text-xs text-vale-muted">{t('auth.codeSentPhone')}</p> : null}
        <Button type="submit" size="md" disabled={code.length < 4 || sender.sending || binding.isPending}>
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
  const [notices, setNotices] = useState<Notices>(CLEAR);
  const binding = useBindMutation();
  const codeRequest = useRequestCodeMutation();
  const sender = useCodeSender({
    request: codeRequest,
    path: '/auth/email/bind/send-code',
    onFailed: (text) => setNotices({ error: text, success: null }),
  });
  const trimmed = address.trim();

  function send() {
    setNotices(CLEAR);
    if (trimmed === '') return;
    sender.send({ email: trimmed });
  }

  function submit(event: FormEvent) {
    event.preventDefault();
    setNotices(CLEAR);
    binding.mutate(
      { kind: 'email', value: trimmed, code },
      {
        onSuccess: (answer) => {
          onBound(boundFields(answer));
          setNotices({ error: null, success: t('profile.emailBound') });
          setAddress('');
          setCode('');
        },
        onError: (failure) => setNotices({ error: failureText(failure, 'auth.loginFailed'), success: null }),
      },
    );
  }

  return (
    <SettingsPanel
      icon={<Mail className="size-4" />}
      title={t('profile.bindEmail')}
      hint={t('profile.bindEmailHint')}
      testId="profile-email"
    >
      <form className="flex flex-col gap-3" onSubmit={submit}>
        {email ? (
          <p className="text-sm text-vale-text">
            {t('profile.email')}：<span>{email}</span>
          </p>
        ) : null}
        <InlineNotice {...notices} />
        <SettingsSendCodeField
          kind="email"
          id={`${ids}-email`}
          label={t('auth.email')}
          value={address}
          onChange={setAddress}
          sender={sender}
          onSend={send}
        />
        <label htmlFor={`${ids}-code`} className="sr-only">
          {t('auth.codeLabel')}
        </label>
        <CodeField id={`${ids}-code`} value={code} onChange={setCode} />
        <Button type="submit" size="md" disabled={code.length !== 6 || sender.sending || binding.isPending}>
          {t('profile.bindEmail')}
        </Button>
      </form>
    </SettingsPanel>
  );
}
