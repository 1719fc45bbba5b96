// Official monitors: the one-time onboarding picker and the pieces it is built from.
export { OfficialOnboardingPage } from './OfficialOnboardingPage';
export { skipOnboarding, subscribeEach, type SubscribeOutcome } from './actions';
export { OFFICIAL_WINDOW_SIZE, officialWindow, canShuffle, initialSelection, toggleSelection } from './selection';
