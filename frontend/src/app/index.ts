export { AppRoot } from './AppRoot';
export { AppRoutes, routeTable } from './routes';
export { RequireSession, GuestOnly, OnboardingGate, type ReturnState } from './guards';
export { ImpersonationScreen } from './lazyScreens';
export {
  SessionBootstrap,
  DesktopBootstrap,
  ExternalLinkInterceptor,
  NavigationBridge,
  NotificationRuntimeBootstrap,
  SystemThemeSync,
} from './bootstrap';
export { legacyTimelineTarget } from './legacyTimeline';
