import { Navigate, useRoutes, type RouteObject } from 'react-router-dom';
import { NotificationCentre, NotificationDetailPage } from '@/notifications';
import { paths } from '@/paths';
import { GuestOnly, OnboardingGate, RequireSession } from './guards';
import { LegacyTimelineRedirect, MonitorRedirect } from './LegacyTimelineRedirect';
import {
  AppFrame,
  CommunityPage,
  DevelopmentsTab,
  EvidenceTab,
  GateDecisionsTab,
  HomeBriefPage,
  ImpersonationScreen,
  MonitorIntelLayout,
  MonitorOverview,
  MonitorSettingsPage,
  MonitorWorkspaceLayout,
  OfficialOnboardingPage,
  PasswordResetScreen,
  PrivacyPage,
  ProfilePage,
  RegisterScreen,
  SignInScreen,
  TermsPage,
  WatchdeskPage,
} from './lazyScreens';

const toHome = <Navigate to={paths.home} replace />;

export const routeTable: RouteObject[] = [
  {
    path: paths.login,
    element: (
      <GuestOnly>
        <SignInScreen />
      </GuestOnly>
    ),
  },
  {
    path: paths.register,
    element: (
      <GuestOnly>
        <RegisterScreen />
      </GuestOnly>
    ),
  },
  {
    path: paths.forgotPassword,
    element: (
      <GuestOnly>
        <PasswordResetScreen />
      </GuestOnly>
    ),
  },
  { path: paths.impersonate, element: <ImpersonationScreen /> },
  { path: paths.terms, element: <TermsPage /> },
  { path: paths.privacy, element: <PrivacyPage /> },
  {
    path: paths.officialOnboarding,
    element: (
      <RequireSession>
        <OfficialOnboardingPage />
      </RequireSession>
    ),
  },
  {
    path: paths.app,
    element: (
      <RequireSession>
        <OnboardingGate>
          <AppFrame />
        </OnboardingGate>
      </RequireSession>
    ),
    children: [
      { index: true, element: toHome },
      { path: 'home', element: <HomeBriefPage /> },
      { path: 'monitors/new', element: <Navigate to={paths.manageMonitors} replace /> },
      { path: 'monitors/:id/timeline', element: <LegacyTimelineRedirect /> },
      {
        path: 'monitors/manage',
        element: <WatchdeskPage />,
      },
      {
        path: 'monitors/:id/settings',
        element: <MonitorSettingsPage />,
      },
      {
        // One layout keeps the monitor list beside the overview and the tabs of an opened monitor.
        element: <MonitorWorkspaceLayout />,
        children: [
          { path: 'monitors', element: <MonitorOverview /> },
          {
            path: 'monitors/:id',
            element: <MonitorIntelLayout />,
            children: [
              { index: true, element: <MonitorRedirect /> },
              { path: 'developments', element: <DevelopmentsTab /> },
              { path: 'decisions', element: <GateDecisionsTab /> },
              { path: 'evidence', element: <EvidenceTab /> },
            ],
          },
        ],
      },
      { path: 'sources', element: <Navigate to={paths.monitors} replace /> },
      { path: 'notifications', element: <NotificationCentre /> },
      { path: 'notifications/:id', element: <NotificationDetailPage /> },
      { path: 'community', element: <CommunityPage /> },
      { path: 'me', element: <ProfilePage /> },
      // Inside the frame, so that the session guard keeps the address asked for as the return path.
      { path: '*', element: toHome },
    ],
  },
  { path: '/', element: toHome },
  { path: '*', element: toHome },
];

export function AppRoutes() {
  return useRoutes(routeTable);
}
