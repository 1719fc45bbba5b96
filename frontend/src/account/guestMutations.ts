import { useGuestMutation } from '@/query';
import type { SignInAnswer } from '@/session';
import {
  confirmPasswordReset,
  register,
  requestCode,
  signInWithEmailCode,
  signInWithGoogle,
  signInWithPassword,
  signInWithPhoneCode,
  type CodeRequestPath,
  type Registration,
} from './api';
import { useCompleteSignIn } from './completeSignIn';

// The signed-out screens' writes. They go through the guest mutations, which
// let these screens draw before the query library has arrived; the signed-in
// account writes are in `queries.ts`. A mutation's callbacks given to
// `mutate` reach only the latest submission of a screen still shown.

export interface CodeRequest {
  path: CodeRequestPath;
  body: Record<string, string>;
}

/** Asks for a one-time code; nothing cached changes. */
export function useGuestRequestCodeMutation() {
  return useGuestMutation(({ path, body }: CodeRequest) => requestCode(path, body));
}

export type Credentials =
  | { mode: 'password'; account: string; password: string }
  | { mode: 'otp'; email: string; code: string }
  | { mode: 'phone'; phone: string; code: string };

function signIn(credentials: Credentials): Promise<SignInAnswer> {
  switch (credentials.mode) {
    case 'password':
      return signInWithPassword(credentials.account, credentials.password);
    case 'otp':
      return signInWithEmailCode(credentials.email, credentials.code);
    case 'phone':
      return signInWithPhoneCode(credentials.phone, credentials.code);
  }
}

/**
 * A sign-in and what follows it (session, language, the next screen): the
 * submission stays pending until the next screen is chosen, so the button
 * cannot send twice.
 */
export function useSignInMutation(returnPath?: string | null) {
  const completeSignIn = useCompleteSignIn();
  return useGuestMutation(async (credentials: Credentials) => completeSignIn(await signIn(credentials), returnPath));
}

/** Google's credential exchanged for a session, then the same ending as every sign-in. */
export function useGoogleSignInMutation(onSignedIn: (answer: SignInAnswer) => Promise<void>) {
  return useGuestMutation(async (credential: string) => onSignedIn(await signInWithGoogle(credential)));
}

/** A registration signs the new account in. */
export function useRegisterMutation() {
  const completeSignIn = useCompleteSignIn();
  return useGuestMutation(async (registration: Registration) => completeSignIn(await register(registration)));
}

export function usePasswordResetMutation() {
  return useGuestMutation(({ email, code, newPassword }: { email: string; code: string; newPassword: string }) =>
    confirmPasswordReset(email, code, newPassword),
  );
}
