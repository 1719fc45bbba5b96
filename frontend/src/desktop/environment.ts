/** Page-side API that the desktop shell injects into every page it loads. */
export interface ShellApi {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, cb: (payload: unknown) => void): Promise<() => void>;
}

declare global {
  interface Window {
    __NORVALE__?: ShellApi;
  }
}

/** True exactly when the page runs inside the desktop shell's web view. */
export function isDesktopShell(): boolean {
  if (typeof window === 'undefined') return false;
  const api = (window as Window).__NORVALE__;
  return typeof api === 'object' && api !== null;
}
