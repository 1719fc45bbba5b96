import { serviceClient } from '@/api';
import type { SignInAnswer } from '@/session';
import type { ProfileRecord } from './profile';

// The account screens' service calls. Each screen keeps its own waiting and
// failure rules; these only name the request.

export type CodeRequestPath =
  | '/auth/login/send-code'
  | '/auth/phone/send-code'
  | '/auth/register/send-code'
  | '/auth/password-reset/send-code'
  | '/auth/phone/bind/send-code'
  | '/auth/email/bind/send-code';

/** Asks the service to send a one-time code (by mail or text message). */
export const requestCode = (path: CodeRequestPath, body: Record<string, string>) => serviceClient.post(path, body);

export const signInWithPassword = (account: string, password: string) =>
  serviceClient.post<SignInAnswer>('/auth/login', { account, password });
export const signInWithEmailCode = (email: string, code: string) =>
  serviceClient.post<SignInAnswer>('/auth/login/otp', { email, code });
export const signInWithPhoneCode = (phone: string, code: string) =>
  serviceClient.post<SignInAnswer>('/auth/phone/login', { phone, code });
export const signInWithGoogle = (idToken: string) => serviceClient.post<SignInAnswer>('/auth/google', { idToken });

export interface Registration {
  email: string;
  code: string;
  password: string;
  confirmPassword: string;
  acceptTerms: true;
}
export const register = (registration: Registration) =>
  serviceClient.post<SignInAnswer>('/auth/register', registration);

export const confirmPasswordReset = (email: string, code: string, newPassword: string) =>
  serviceClient.post('/auth/password-reset/confirm', { email, code, newPassword });

export const bindPhone = (phone: string, code: string) =>
  serviceClient.post<SignInAnswer>('/auth/phone/bind', { phone, code });
export const bindEmail = (email: string, code: string) =>
  serviceClient.post<SignInAnswer>('/auth/email/bind', { email, code });

export const loadProfile = () => serviceClient.get<ProfileRecord>('/users/me');
export const saveProfile = (fields: { username: string; timeZone: string; locale: string }) =>
  serviceClient.put<ProfileRecord>('/users/me/profile', fields);
export const changePassword = (oldPassword: string, newPassword: string) =>
  serviceClient.post<{ access_token?: unknown } | null>('/users/me/password', { oldPassword, newPassword });
