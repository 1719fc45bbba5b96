export { SignInScreen } from './SignInScreen';
export { AuthLayout, type AuthLayoutProps } from './AuthLayout';
export { completeSignIn, useCompleteSignIn } from './completeSignIn';
export { signInReturnPath } from './returnPath';
export { normalizePhone, isValidPhone, normalizeCode } from './phone';
export { isMainlandDevice, MAINLAND_TIME_ZONES } from './mainland';

// The signed-in pages of the area come in a chunk of their own: the sign-in
// screens, often the first thing drawn, do not download the profile's forms
// and the kit pieces behind them. Registration, password reset and the legal
// texts come in theirs too: the sign-in screen, the first screen of a first
// visit, carries only its own form.
export const loadRegisterScreen = () => import('./RegisterScreen').then((screen) => screen.RegisterScreen);
export const loadPasswordResetScreen = () =>
  import('./PasswordResetScreen').then((screen) => screen.PasswordResetScreen);
export const loadTermsPage = () => import('./LegalPages').then((page) => page.TermsPage);
export const loadPrivacyPage = () => import('./LegalPages').then((page) => page.PrivacyPage);
export const loadProfilePage = () => import('./ProfilePage').then((page) => page.ProfilePage);
export const loadCommunityPage = () => import('./CommunityPage').then((page) => page.CommunityPage);
