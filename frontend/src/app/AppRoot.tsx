import { lazy, Suspense } from 'react';
import { isDesktopShell } from '@/desktop';
import { ConfirmProvider } from '@/kit';
import { LiveAlertStack } from '@/inbox';
import { AppRoutes } from './routes';
import {
  DesktopBootstrap,
  ExternalLinkInterceptor,
  NavigationBridge,
  NotificationRuntimeBootstrap,
  SessionBootstrap,
  SystemThemeSync,
} from './bootstrap';

// The updater works inside the shell only, so a browser never downloads it; in
// the shell it comes after the first screen. If its code cannot be loaded, the
// next start checks again.
const ClientUpdateDialog = lazy(() =>
  import('@/update').then(
    (update) => ({ default: update.ClientUpdateDialog }),
    () => ({ default: () => null }),
  ),
);

/** The routed application with the components that stay mounted for the page's life. */
export function AppRoot() {
  return (
    <ConfirmProvider>
      <SystemThemeSync />
      <SessionBootstrap />
      <DesktopBootstrap />
      <ExternalLinkInterceptor />
      <NavigationBridge />
      <NotificationRuntimeBootstrap />
      <AppRoutes />
      <LiveAlertStack />
      {isDesktopShell() ? (
        <Suspense fallback={null}>
          <ClientUpdateDialog />
        </Suspense>
      ) : null}
    </ConfirmProvider>
  );
}
