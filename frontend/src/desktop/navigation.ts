import { paths } from '@/paths';
type Navigate = (path: string) => void;

let navigate: Navigate | null = null;

/**
 * Lends the router's navigate function to code that runs outside components.
 * Answers the function that takes it back.
 */
export function setAppNavigator(fn: Navigate): () => void {
  navigate = fn;
  return () => {
    if (navigate === fn) navigate = null;
  };
}

/** Navigates inside the application, or loads the path as a whole page when no router is mounted. */
export function navigateInApp(path: string): void {
  if (navigate) navigate(path);
  else window.location.assign(path);
}

export function notificationPath(notificationId: string): string {
  return paths.notification(notificationId);
}

const ACTIVATION_PATH_LIMIT = 200;
/** Notifications that open somewhere else than their own detail (a summary opens a filtered list). */
const activationPaths = new Map<string, string>();

export function rememberActivationPath(notificationId: string, path: string): void {
  activationPaths.delete(notificationId);
  activationPaths.set(notificationId, path);
  if (activationPaths.size > ACTIVATION_PATH_LIMIT) {
    const oldest = activationPaths.keys().next();
    if (!oldest.done) activationPaths.delete(oldest.value);
  }
}

/** Where a click on the notification leads. */
export function activationPath(notificationId: string): string {
  return activationPaths.get(notificationId) ?? notificationPath(notificationId);
}
