import { resolveTimeZone, setLanguage } from '@/i18n';
import { queryOptions, useMutation, useQueryClient } from '@/query';
import { normalizeUser, sessionStore, type SignInAnswer } from '@/session';
import { bindEmail, loadProfile, bindPhone, changePassword, requestCode, saveProfile } from './api';
import type { CodeRequest } from './guestMutations';
import { accountKeys } from './keys';
import { profileLanguage, type ProfileRecord } from './profile';

/** The signed-in user's profile as the service keeps it. */
export function profileQueryOptions() {
  return queryOptions({ queryKey: accountKeys.profile, queryFn: loadProfile });
}

// The signed-in account's writes, each with what it changes beside it (the
// signed-out screens' writes are in `guestMutations.ts`). The screens keep
// their own texts; a mutation's callbacks given to `mutate` reach only the
// latest submission of a screen still shown.

/** Asks for a one-time code (the profile's bindings); nothing cached changes. */
export function useRequestCodeMutation() {
  return useMutation({ mutationFn: ({ path, body }: CodeRequest) => requestCode(path, body) });
}

export function useChangePasswordMutation() {
  return useMutation({
    mutationFn: ({ oldPassword, newPassword }: { oldPassword: string; newPassword: string }) =>
      changePassword(oldPassword, newPassword),
    onSuccess: (answer) => {
      const token = answer?.access_token;
      const { user } = sessionStore.getState();
      // The old token stops working once the password changes; the session goes on with the new one.
      if (typeof token === 'string' && token && user) sessionStore.getState().setSession(token, user);
    },
  });
}

/**
 * The profile's save answers with the saved record, which the cache takes in
 * place of the loaded one; the UI language and the session follow it before
 * the save counts as done.
 */
export function useSaveProfileMutation() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: saveProfile,
    onSuccess: async (answer: ProfileRecord) => {
      queryClient.setQueryData(accountKeys.profile, answer);
      const language = profileLanguage(answer);
      await setLanguage(language);
      sessionStore.getState().patchUser({
        username: answer.username ?? '',
        timeZone: resolveTimeZone(answer.timeZone),
        locale: language,
      });
    },
  });
}

export interface Binding {
  kind: 'phone' | 'email';
  value: string;
  code: string;
}

export interface BoundFields {
  email?: string;
  phone?: string;
  username: string;
}

/** The contact details a binding's answer carries. */
export function boundFields(answer: SignInAnswer): BoundFields {
  const user = normalizeUser(answer.user);
  return { email: user.email, phone: user.phone, username: user.username };
}

/**
 * Binding a phone number or an address answers with a new session for the
 * changed account: the session and the cached profile take the new contact
 * details; language and route stay as they are.
 */
export function useBindMutation() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ kind, value, code }: Binding) =>
      kind === 'phone' ? bindPhone(value, code) : bindEmail(value, code),
    onSuccess: (answer) => {
      sessionStore.getState().setSession(answer.access_token, normalizeUser(answer.user));
      const fields = boundFields(answer);
      sessionStore.getState().patchUser(fields);
      queryClient.setQueryData<ProfileRecord>(accountKeys.profile, (cached) => cached && { ...cached, ...fields });
    },
  });
}
