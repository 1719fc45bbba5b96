import { paths, isFramePath } from '@/paths';
import { sessionStore } from '@/session';
import { fetchCurrentUser, fetchHasMonitors, fetchOfficialMonitors } from './api';

export const ONBOARDING_SKIP_PREFIX = 'norvale_official_onboarding_skipped:';
const FALLBACK_PATH = paths.monitors;
const ONBOARDING_PATH = paths.officialOnboarding;

/** Where a sign-in may return to: only screens of the frame, never the picker. */
export function cleanReturnPath(from: unknown): string {
  if (typeof from !== 'string') return FALLBACK_PATH;
  const path = from.trim();
  if (!isFramePath(path)) return FALLBACK_PATH;
  if (path === ONBOARDING_PATH || path.startsWith(`${ONBOARDING_PATH}/`)) return FALLBACK_PATH;
  return path;
}

export function markOnboardingSkipped(userId: string): void {
  try {
    window.localStorage.setItem(ONBOARDING_SKIP_PREFIX + userId, '1');
  } catch {
    // the service remembers the skip as well
  }
}

function locallySkipped(userId: string): boolean {
  try {
    return window.localStorage.getItem(ONBOARDING_SKIP_PREFIX + userId) === '1';
  } catch {
    return false;
  }
}

async function onboardingSkipped(): Promise<boolean> {
  try {
    const me = await fetchCurrentUser();
    const userId = typeof me?._id === 'string' || typeof me?._id === 'number' ? String(me._id) : '';
    if (me?.officialOnboardingSkipped === true) {
      if (userId) markOnboardingSkipped(userId);
      return true;
    }
    return userId !== '' && locallySkipped(userId);
  } catch {
    return false;
  }
}

/** The decision without its return path: a path to go to, or null for "the clean return path". */
async function decide(): Promise<string | null> {
  try {
    const answer = await fetchHasMonitors();
    if (answer?.hasMonitors === true) return null;
  } catch {
    return FALLBACK_PATH;
  }
  if (await onboardingSkipped()) return null;
  try {
    const official = await fetchOfficialMonitors();
    if (!Array.isArray(official) || official.length === 0) return FALLBACK_PATH;
  } catch {
    return FALLBACK_PATH;
  }
  return ONBOARDING_PATH;
}

// A sign-in stores the session before it decides, and the session alone lets
// the sign-in screen move into the frame, whose gate then decides too. Both
// asks for one session share one set of questions while they are open; once
// answered, the next ask (after the picker, say) asks afresh.
let open: { token: string | null; answer: Promise<string | null> } | null = null;

function sharedDecision(): Promise<string | null> {
  const token = sessionStore.getState().token;
  if (open && open.token === token) return open.answer;
  const answer = decide();
  open = { token, answer };
  void answer.finally(() => {
    if (open?.answer === answer) open = null;
  });
  return answer;
}

/**
 * The one decision every sign-in ends in: a user without monitors who has not
 * skipped it goes once to the official-monitor picker; everyone else returns.
 */
export async function resolvePostSignInPath(from?: string | null): Promise<string> {
  return (await sharedDecision()) ?? cleanReturnPath(from);
}
