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
