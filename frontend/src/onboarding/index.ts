// Where a signed-in user lands: the one decision after every sign-in and on
// entering the frame (the official-monitor picker once, or the return path),
// and the marker that the user passed the picker by. Below the screens, so the
// sign-in screens, the picker and the frame's gate all reach it without a ring.
export { resolvePostSignInPath, cleanReturnPath, markOnboardingSkipped, ONBOARDING_SKIP_PREFIX } from './postSignIn';
export { fetchCurrentUser, type CurrentUserAnswer } from './api';
