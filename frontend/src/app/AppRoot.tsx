import { ConfirmProvider } from '@/kit';
import { ClientUpdateDialog } from '@/update';
import { AppRoutes } from './routes';
import {
  DesktopBootstrap,
  ExternalLinkInterceptor,
  NavigationBridge,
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
      <AppRoutes />
      <ClientUpdateDialog />
    </ConfirmProvider>
  );
}
