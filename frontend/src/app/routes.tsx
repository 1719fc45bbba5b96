import { lazy, Suspense } from 'react';
import { Navigate, useRoutes, type RouteObject } from 'react-router-dom';
import { GuestOnly, OnboardingGate, RequireSession } from './guards';
import { ImpersonationScreen } from './ImpersonationScreen';
import { LegacyTimelineRedirect, MonitorRedirect } from './LegacyTimelineRedirect';
import {
  CommunityPage,
  PasswordResetScreen,
  PrivacyPage,
  ProfilePage,
  RegisterScreen,
  SignInScreen,
  TermsPage,
} from '@/account';
import { AppFrame } from '@/frame';
import { NotificationCentre, NotificationDetailPage } from '@/notifications';
import {
  DevelopmentsTab,
  EvidenceTab,
  GateDecisionsTab,
  HomeBriefPage,
  loadMonitorSettingsPage,
  loadOfficialOnboardingPage,
  loadWatchdeskPage,
  MonitorIntelLayout,
  MonitorOverview,
  MonitorWorkspaceLayout,
} from '@/monitors';
import { paths } from '@/paths';

const toHome = <Navigate to={paths.home} replace />;
const OfficialOnboardingPage = lazy(loadOfficialOnboardingPage);
const WatchdeskPage = lazy(loadWatchdeskPage);
const MonitorSettingsPage = lazy(loadMonitorSettingsPage);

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
        <Suspense fallback={<div className="tex-linen fixed inset-0" />}>
          <OfficialOnboardingPage />
        </Suspense>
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
        element: (
          <Suspense fallback={null}>
            <WatchdeskPage />
          </Suspense>
        ),
      },
      {
        path: 'monitors/:id/settings',
        element: (
          <Suspense fallback={null}>
            <MonitorSettingsPage />
          </Suspense>
        ),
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
