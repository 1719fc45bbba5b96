import { lazy, Suspense } from 'react';
import { Navigate, useRoutes, type RouteObject } from 'react-router-dom';
import { GuestOnly, OnboardingGate, RequireSession } from './guards';
import { ImpersonationScreen } from './ImpersonationScreen';
import { LegacyTimelineRedirect, MonitorRedirect } from './LegacyTimelineRedirect';
import { CommunityPage, PasswordResetScreen, PrivacyPage, RegisterScreen, SignInScreen, TermsPage } from '@/account';
import { AppFrame } from '@/frame';
import {
  DevelopmentsTab,
  HomeBriefPage,
  loadMonitorSettingsPage,
  loadOfficialOnboardingPage,
  loadWatchdeskPage,
  MonitorIntelLayout,
  MonitorOverview,
  MonitorWorkspaceLayout,
} from '@/monitors';

const toHome = <Navigate to="/app/home" replace />;
const OfficialOnboardingPage = lazy(loadOfficialOnboardingPage);
const WatchdeskPage = lazy(loadWatchdeskPage);
const MonitorSettingsPage = lazy(loadMonitorSettingsPage);

export const routeTable: RouteObject[] = [
  {
    path: '/login',
    element: (
      <GuestOnly>
        <SignInScreen />
      </GuestOnly>
    ),
  },
  {
    path: '/register',
    element: (
      <GuestOnly>
        <RegisterScreen />
      </GuestOnly>
    ),
  },
  {
    path: '/forgot-password',
    element: (
      <GuestOnly>
        <PasswordResetScreen />
      </GuestOnly>
    ),
  },
  { path: '/impersonate', element: <ImpersonationScreen /> },
  { path: '/legal/terms', element: <TermsPage /> },
  { path: '/legal/privacy', element: <PrivacyPage /> },
  {
    path: '/app/official-onboarding',
    element: (
      <RequireSession>
        <Suspense fallback={<div className="tex-linen fixed inset-0" />}>
          <OfficialOnboardingPage />
        </Suspense>
      </RequireSession>
    ),
  },
  {
    path: '/app',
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
      { path: 'monitors/new', element: <Navigate to="/app/monitors/manage" replace /> },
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
            ],
          },
        ],
      },
      { path: 'sources', element: <Navigate to="/app/monitors" replace /> },
      { path: 'community', element: <CommunityPage /> },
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
