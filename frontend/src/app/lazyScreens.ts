import { lazyModule, lazyScreen, onFirstInteraction } from '@/kit';

// The sign-in, registration and password screens show only texts of the start part of the language's
// table (`texts: 'start'`); every other screen brings the rest with its code.
// Each screen area comes in its own chunk when one of its routes is first shown,
// so a first visit downloads the start-up code and the area it lands on: the
// sign-in screen does not wait for the workspace, nor the home page for the
// account forms. (The notifications area is part of start-up for its live
// alerts; it loads its own screens on demand.)
const account = lazyModule(() => import('@/account')).load;
const frame = lazyModule(() => import('@/frame')).load;
const monitors = lazyModule(() => import('@/monitors')).load;

/** Starts the home page's service requests; the monitors area comes with them. */
export function prefetchHomeData(): void {
  void monitors()
    .then((m) => m.prefetchHomeData())
    // The page reports its own failure when it renders.
    .catch(() => {});
}

// The sign-in screen's links lead to registration and password reset, whose
// chunks come with the person's first action on the page (never with the
// sign-in screen's own download), so that following a link shows no loading state.
export const SignInScreen = lazyScreen(
  () =>
    account().then((m) => {
      onFirstInteraction(() => {
        RegisterScreen.preload();
        PasswordResetScreen.preload();
      });
      return m.SignInScreen;
    }),
  'SignInScreen',
  {
    placement: 'page',
    texts: 'start',
  },
);
export const RegisterScreen = lazyScreen(() => account().then((m) => m.loadRegisterScreen()), 'RegisterScreen', {
  placement: 'page',
  texts: 'start',
});
export const PasswordResetScreen = lazyScreen(
  () => account().then((m) => m.loadPasswordResetScreen()),
  'PasswordResetScreen',
  {
    placement: 'page',
    texts: 'start',
  },
);
export const TermsPage = lazyScreen(() => account().then((m) => m.loadTermsPage()), 'TermsPage', { placement: 'page' });
export const PrivacyPage = lazyScreen(() => account().then((m) => m.loadPrivacyPage()), 'PrivacyPage', {
  placement: 'page',
});
export const CommunityPage = lazyScreen(() => account().then((m) => m.loadCommunityPage()), 'CommunityPage');
export const ProfilePage = lazyScreen(() => account().then((m) => m.loadProfilePage()), 'ProfilePage');

// Opened only from the support tools' links, so the first screen does not carry it.
export const ImpersonationScreen = lazyScreen(
  () => import('./ImpersonationScreen').then((m) => m.ImpersonationScreen),
  'ImpersonationScreen',
  { placement: 'page' },
);

/** The signed-in frame; the onboarding gate starts its load while it decides where to go. */
export const AppFrame = lazyScreen(() => frame().then((m) => m.AppFrame), 'AppFrame', { placement: 'page' });

export const OfficialOnboardingPage = lazyScreen(
  () =>
    monitors()
      .then((m) => m.loadOfficialOnboardingPage())
      .then((m) => m.default),
  'OfficialOnboardingPage',
  { placement: 'page' },
);
/** The first screen after sign-in; the onboarding gate starts its load too. */
export const HomeBriefPage = lazyScreen(() => monitors().then((m) => m.HomeBriefPage), 'HomeBriefPage');
export const WatchdeskPage = lazyScreen(
  () =>
    monitors()
      .then((m) => m.loadWatchdeskPage())
      .then((m) => m.default),
  'WatchdeskPage',
);
export const MonitorSettingsPage = lazyScreen(
  () =>
    monitors()
      .then((m) => m.loadMonitorSettingsPage())
      .then((m) => m.default),
  'MonitorSettingsPage',
);
// The workspace's screens come in a chunk of the area's own; its load starts
// as soon as the area is here rather than when the layout first renders.
export const MonitorWorkspaceLayout = lazyScreen(
  () =>
    monitors().then((m) => {
      m.MonitorWorkspaceLayout.preload();
      return m.MonitorWorkspaceLayout;
    }),
  'MonitorWorkspaceLayout',
);
export const MonitorIntelLayout = lazyScreen(() => monitors().then((m) => m.MonitorIntelLayout), 'MonitorIntelLayout');
export const MonitorOverview = lazyScreen(() => monitors().then((m) => m.MonitorOverview), 'MonitorOverview');
export const DevelopmentsTab = lazyScreen(() => monitors().then((m) => m.DevelopmentsTab), 'DevelopmentsTab');
export const GateDecisionsTab = lazyScreen(() => monitors().then((m) => m.GateDecisionsTab), 'GateDecisionsTab');
export const EvidenceTab = lazyScreen(() => monitors().then((m) => m.EvidenceTab), 'EvidenceTab');
