import { currentLanguage, normalizeLocale, resolveTimeZone, type Language, type TranslationKey } from '@/i18n';
import { sessionStore } from '@/session';

/** The profile as `GET /users/me` and `PUT /users/me/profile` answer it. */
export interface ProfileRecord {
  _id?: string;
  username?: string;
  email?: string;
  phone?: string;
  timeZone?: string;
  locale?: string;
}

/** The UI language a loaded or saved profile asks for: its own, else the session's, else the one shown. */
export function profileLanguage(profile: ProfileRecord): Language {
  const session = sessionStore.getState().user;
  return profile.locale ? normalizeLocale(profile.locale) : (session?.locale ?? currentLanguage());
}

export const PROFILE_LANGUAGES: readonly { value: Language; labelKey: TranslationKey }[] = [
  { value: 'zh-CN', labelKey: 'profile.langZhCN' },
  { value: 'en', labelKey: 'profile.langEn' },
  { value: 'ja', labelKey: 'profile.langJa' },
  { value: 'ko', labelKey: 'profile.langKo' },
];

export interface ShownAccount {
  username: string;
  email: string;
  phone: string;
}

function trimmed(value: string | undefined): string {
  return (value ?? '').trim();
}

/** Fixed in every language: the name of someone who gave none. */
const NAMELESS = '用户';

export function displayName({ username, email, phone }: ShownAccount): string {
  if (trimmed(username)) return trimmed(username);
  if (email) {
    const local = email.split('@')[0] ?? '';
    return local === '' ? email : local;
  }
  if (trimmed(phone)) return trimmed(phone);
  return NAMELESS;
}

function lettersAndDigits(text: string): string[] {
  return Array.from(text).filter((char) => /[\p{L}\p{N}]/u.test(char));
}

export function initials({ username, email, phone }: ShownAccount): string {
  const name = trimmed(username);
  if (name) {
    if (/^\d+$/.test(name)) return name.slice(-2);
    const usable = lettersAndDigits(name);
    if (usable.length > 0) return usable.slice(0, 2).join('').toUpperCase();
  }
  let base: string;
  if (email) base = email.split('@')[0] ?? '';
  else base = (phone ?? '').replace(/\D/g, '').slice(-4);
  if (/^\d{2,}$/.test(base)) return base.slice(-2);
  if (base === '') return 'U';
  return Array.from(base).slice(0, 2).join('').toUpperCase();
}

export interface EditedProfile {
  name: string;
  timeZone: string;
  language: Language;
}

export interface SavedProfile {
  username: string;
  timeZone: string;
  locale: string;
}

export function isProfileDirty(edited: EditedProfile, saved: SavedProfile): boolean {
  const name = edited.name.trim();
  if (name === '') return false;
  return (
    name !== saved.username ||
    edited.timeZone !== resolveTimeZone(saved.timeZone) ||
    edited.language !== normalizeLocale(saved.locale)
  );
}
