export { SignInScreen } from './SignInScreen';
export { RegisterScreen } from './RegisterScreen';
export { PasswordResetScreen } from './PasswordResetScreen';
export { AuthLayout, type AuthLayoutProps } from './AuthLayout';
export { completeSignIn, useCompleteSignIn } from './completeSignIn';
export { signInReturnPath } from './returnPath';
export { TermsPage, PrivacyPage } from './LegalPages';
export { normalizePhone, isValidPhone, normalizeCode } from './phone';
export { isMainlandDevice, MAINLAND_TIME_ZONES } from './mainland';

// The signed-in pages of the area come in a chunk of their own: the sign-in
// screens, often the first thing drawn, do not download the profile's forms
// and the kit pieces behind them.
export const loadProfilePage = () => import('./ProfilePage').then((page) => page.ProfilePage);
export const loadCommunityPage = () => import('./CommunityPage').then((page) => page.CommunityPage);
