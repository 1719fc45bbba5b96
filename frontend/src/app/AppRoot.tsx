import { ConfirmProvider } from '@/kit';
import { LiveAlertStack } from '@/notifications';
import { ClientUpdateDialog } from '@/update';
import { AppRoutes } from './routes';
import {
  DesktopBootstrap,
  ExternalLinkInterceptor,
  NavigationBridge,
  NotificationRuntimeBootstrap,
  SessionBootstrap,
  SystemThemeSync,
} from './bootstrap';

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
      <ClientUpdateDialog />
    </ConfirmProvider>
  );
}
