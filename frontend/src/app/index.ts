export { AppRoot } from './AppRoot';
export { AppRoutes, routeTable } from './routes';
export { RequireSession, GuestOnly, OnboardingGate, type ReturnState } from './guards';
export {
  resolvePostSignInPath,
  cleanReturnPath,
  markOnboardingSkipped,
  ONBOARDING_SKIP_PREFIX,
} from './resolvePostSignInPath';
export { ImpersonationScreen } from './ImpersonationScreen';
export {
  SessionBootstrap,
  DesktopBootstrap,
  ExternalLinkInterceptor,
  NavigationBridge,
  NotificationRuntimeBootstrap,
  SystemThemeSync,
} from './bootstrap';
export { legacyTimelineTarget } from './legacyTimeline';
