import { KeyRound, UserRound } from 'lucide-react';
import { useEffect, useId, useState, type FormEvent } from 'react';
import {
  OFFERED_TIME_ZONES,
  currentLanguage,
  normalizeLocale,
  resolveTimeZone,
  setLanguage,
  translate,
  useTranslation,
} from '@/i18n';
import { Button, Field, Select, TextInput } from '@/kit';
import { useQuery } from '@/query';
import { sessionStore, useSession } from '@/session';
import { failureText } from './failure';
import { EmailBindForm, PhoneBindForm } from './ProfileBindForms';
import { ProfileDesktopSection } from './ProfileDesktopSection';
import {
  PROFILE_LANGUAGES,
  displayName,
  profileLanguage,
  initials,
  isProfileDirty,
  type EditedProfile,
  type ProfileRecord,
} from './profile';
import { InlineNotice, SettingsPanel } from './profileControls';
import { profileQueryOptions, useChangePasswordMutation, useSaveProfileMutation, type BoundFields } from './queries';

interface Notices {
  error: string | null;
  success: string | null;
}

const CLEAR: Notices = { error: null, success: null };

/** The edited values a loaded or saved profile starts from; the UI language follows it. */
function editedFrom(profile: ProfileRecord): EditedProfile {
  return {
    name: profile.username ?? '',
    timeZone: resolveTimeZone(profile.timeZone),
    language: profileLanguage(profile),
  };
}

function AccountPanel({
  edited,
  setEdited,
  email,
  phone,
  dirty,
  saving,
  notices,
  onSave,
}: {
  edited: EditedProfile;
  setEdited: (next: EditedProfile) => void;
  email: string;
  phone: string;
  dirty: boolean;
  saving: boolean;
  notices: Notices;
  onSave: () => void;
}) {
  const { t } = useTranslation();
  const ids = useId();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSave();
  };
  return (
    <SettingsPanel
      icon={<UserRound className="size-4" />}
      title={t('profile.accountTitle')}
      hint={t('profile.accountHint')}
      testId="profile-account"
    >
      <form className="flex flex-col gap-4" onSubmit={submit}>
        <InlineNotice {...notices} />
        <Field label={t('profile.username')} id={`${ids}-name`}>
          <TextInput
            name="username"
            maxLength={64}
            value={edited.name}
            placeholder={t('profile.displayNamePlaceholder')}
            onChange={(event) => setEdited({ ...edited, name: event.target.value })}
          />
        </Field>
        <Field label={t('profile.email')} id={`${ids}-email`}>
          <TextInput value={email || '—'} disabled readOnly />
        </Field>
        <Field label={t('profile.phone')} id={`${ids}-phone`}>
          <TextInput value={phone || '—'} disabled readOnly />
        </Field>
        <div className="flex flex-col gap-1.5">
          <span id={`${ids}-zone`} className="text-sm font-medium text-vale-text">
            {t('profile.timezone')}
          </span>
          <Select
            aria-labelledby={`${ids}-zone`}
            value={edited.timeZone}
            options={OFFERED_TIME_ZONES.map((zone) => ({ value: zone, label: zone }))}
            onChange={(event) => setEdited({ ...edited, timeZone: event.target.value })}
          />
        </div>
        <div className="flex flex-col gap-1.5">
          <span id={`${ids}-language`} className="text-sm font-medium text-vale-text">
            {t('profile.language')}
          </span>
          <Select
            aria-labelledby={`${ids}-language`}
            value={edited.language}
            options={PROFILE_LANGUAGES.map((option) => ({ value: option.value, label: t(option.labelKey) }))}
            onChange={(event) => setEdited({ ...edited, language: normalizeLocale(event.target.value) })}
          />
        </div>
        <div>
          <Button type="submit" size="md" disabled={!dirty || saving}>
            {saving ? t('profile.saving') : t('profile.save')}
          </Button>
        </div>
      </form>
    </SettingsPanel>
  );
}

function SecurityPanel() {
  const { t } = useTranslation();
  const ids = useId();
  const [oldPassword, setOldPassword] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [notices, setNotices] = useState<Notices>(CLEAR);
  const passwordChange = useChangePasswordMutation();
  const waiting = passwordChange.isPending;

  function submit(event: FormEvent) {
    event.preventDefault();
    setNotices(CLEAR);
    passwordChange.mutate(
      { oldPassword, newPassword },
      {
        onSuccess: () => {
          setNotices({ error: null, success: t('profile.passwordUpdated') });
          setOldPassword('');
          setNewPassword('');
        },
        onError: (failure) =>
          setNotices({ error: failureText(failure, 'profile.passwordUpdateFailed'), success: null }),
      },
    );
  }

  return (
    <SettingsPanel
      icon={<KeyRound className="size-4" />}
      title={t('profile.security')}
      hint={t('profile.securityHint')}
      testId="profile-security"
    >
      <form className="flex flex-col gap-4" onSubmit={submit}>
        <InlineNotice {...notices} />
        <Field label={t('profile.oldPassword')} id={`${ids}-old`}>
          <TextInput
            type="password"
            name="oldPassword"
            autoComplete="current-password"
            value={oldPassword}
            placeholder={t('profile.oldPasswordPlaceholder')}
            onChange={(event) => setOldPassword(event.target.value)}
          />
        </Field>
        <Field label={t('profile.newPassword')} id={`${ids}-new`}>
          <TextInput
            type="password"
            name="newPassword"
            autoComplete="new-password"
            value={newPassword}
            placeholder={t('auth.passwordPlaceholder')}
            onChange={(event) => setNewPassword(event.target.value)}
          />
        </Field>
        <p className="flex items-center gap-2 text-xs text-vale-muted">
          <KeyRound className="size-3.5" aria-hidden="true" />
          {t('profile.passwordHint')}
        </p>
        <div>
          <Button type="submit" size="md" disabled={waiting || oldPassword === '' || newPassword === ''}>
            {waiting ? t('profile.updatingPassword') : t('profile.updatePassword')}
          </Button>
        </div>
      </form>
    </SettingsPanel>
  );
}

export function ProfilePage() {
  const { t } = useTranslation();
  const sessionUser = useSession((state) => state.user);
  const impersonation = useSession((state) => state.impersonation);
  const [profile, setProfile] = useState<ProfileRecord | null>(null);
  const [edited, setEditedState] = useState<EditedProfile>(() => ({
    name: '',
    timeZone: '',
    language: currentLanguage(),
  }));
  const [notices, setNotices] = useState<Notices>(CLEAR);
  const profileSave = useSaveProfileMutation();
  const saving = profileSave.isPending;

  // The loaded profile fills the form once. A cached one from an earlier
  // visit waits for the renewed answer; it fills the form only if that fails.
  const loaded = useQuery(profileQueryOptions());
  const [filledFrom, setFilledFrom] = useState<ProfileRecord | null>(null);
  if (filledFrom === null && loaded.data && !loaded.isFetching) {
    setFilledFrom(loaded.data);
    setProfile(loaded.data);
    setEditedState(editedFrom(loaded.data));
  }
  useEffect(() => {
    if (!filledFrom) return;
    const language = editedFrom(filledFrom).language;
    void setLanguage(language);
    sessionStore.getState().patchUser({
      username: filledFrom.username ?? '',
      email: filledFrom.email,
      phone: filledFrom.phone,
      timeZone: resolveTimeZone(filledFrom.timeZone),
      locale: language,
    });
  }, [filledFrom]);

  const shown = {
    username: profile?.username || sessionUser?.username || '',
    email: profile?.email || sessionUser?.email || '',
    phone: profile?.phone || sessionUser?.phone || '',
  };
  const saved = {
    username: profile?.username ?? sessionUser?.username ?? '',
    timeZone: profile?.timeZone ?? sessionUser?.timeZone ?? '',
    locale: profile?.locale ?? sessionUser?.locale ?? '',
  };
  const dirty = isProfileDirty(edited, saved);

  function setEdited(next: EditedProfile) {
    setNotices(CLEAR);
    setEditedState(next);
  }

  function save() {
    setNotices(CLEAR);
    const name = edited.name.trim();
    if (name === '') {
      setNotices({ error: `${translate('profile.username')} required`, success: null });
      return;
    }
    if (resolveTimeZone(edited.timeZone) !== edited.timeZone) {
      setNotices({ error: 'Invalid timezone', success: null });
      return;
    }
    if (!dirty || profileSave.isPending) return;
    profileSave.mutate(
      { username: name, timeZone: edited.timeZone, locale: edited.language },
      {
        onSuccess: (answer) => {
          setProfile(answer);
          setEditedState(editedFrom(answer));
          setNotices({ error: null, success: translate('profile.saved') });
        },
        onError: (failure) => setNotices({ error: failureText(failure, 'common.saveFailed'), success: null }),
      },
    );
  }

  function bound(fields: BoundFields) {
    const withBound = (current: ProfileRecord | null | undefined): ProfileRecord => ({
      ...(current ?? {}),
      email: fields.email,
      phone: fields.phone,
      username: fields.username,
    });
    setProfile(withBound);
  }

  const languageLabel = PROFILE_LANGUAGES.find((option) => option.value === edited.language)?.labelKey;
  const headerName = displayName({ ...shown, username: edited.name });
  return (
    <div className="h-full overflow-y-auto" data-testid="profile-page">
      <div className="mx-auto flex max-w-[64rem] flex-col gap-6 px-6 py-8">
        <header className="terminal-panel flex items-center gap-4 p-5">
          <span
            className="tex-leather flex size-16 shrink-0 items-center justify-center rounded-md font-serif text-xl font-semibold text-vale-on-accent"
            aria-hidden="true"
          >
            {initials({ ...shown, username: edited.name })}
          </span>
          <div className="min-w-0 flex-1">
            <h1 className="truncate font-serif text-2xl font-semibold text-vale-text">{headerName}</h1>
            <p className="mt-1 text-sm text-vale-muted" data-testid="profile-summary">
              {shown.email || shown.phone || '—'} · {edited.timeZone || '—'} · {languageLabel ? t(languageLabel) : ''}
            </p>
          </div>
          {dirty ? (
            <span className="rounded-full border border-vale-gold/50 px-2.5 py-0.5 text-xs font-semibold text-vale-gold">
              {t('profile.unsaved')}
            </span>
          ) : null}
        </header>
        <div className="grid gap-6 lg:grid-cols-2">
          <AccountPanel
            edited={edited}
            setEdited={setEdited}
            email={shown.email}
            phone={shown.phone}
            dirty={dirty}
            saving={saving}
            notices={notices}
            onSave={save}
          />
          {impersonation ? null : <SecurityPanel />}
        </div>
        {impersonation ? null : (
          <div className="grid gap-6 lg:grid-cols-2">
            <PhoneBindForm phone={shown.phone} onBound={bound} />
            <EmailBindForm email={shown.email} onBound={bound} />
          </div>
        )}
        <ProfileDesktopSection />
      </div>
    </div>
  );
}
