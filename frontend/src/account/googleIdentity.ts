// Google Identity Services, loaded on the first click of the Google button.

export const GOOGLE_SCRIPT_URL = 'https://accounts.google.com/gsi/client';
export const GOOGLE_LOAD_TIMEOUT_MS = 10_000;

export interface GoogleCredentialResponse {
  credential?: string;
}

export interface GoogleIdApi {
  initialize(options: {
    client_id: string;
    callback: (response: GoogleCredentialResponse) => void;
    auto_select?: boolean;
    cancel_on_tap_outside?: boolean;
  }): void;
  renderButton(parent: HTMLElement, options: { type: string; theme: string; size: string; width: number }): void;
}

interface GoogleWindow {
  google?: { accounts?: { id?: GoogleIdApi } };
}

export function googleIdApi(): GoogleIdApi | null {
  const id = (window as unknown as GoogleWindow).google?.accounts?.id;
  return id && typeof id.initialize === 'function' && typeof id.renderButton === 'function' ? id : null;
}

let attempt: Promise<GoogleIdApi> | null = null;

function findScript(): HTMLScriptElement | null {
  return document.querySelector<HTMLScriptElement>(`script[src="${GOOGLE_SCRIPT_URL}"]`);
}

function waitForScript(script: HTMLScriptElement, timeoutMs: number): Promise<GoogleIdApi> {
  return new Promise((resolve, reject) => {
    const done = () => {
      window.clearTimeout(timer);
      script.removeEventListener('load', onLoad);
      script.removeEventListener('error', onError);
    };
    const onLoad = () => {
      done();
      const api = googleIdApi();
      if (api) resolve(api);
      else reject(new Error('Google Identity Services loaded without its ID API'));
    };
    const onError = () => {
      done();
      // A failed element never fires again; the next attempt must add a fresh one.
      script.remove();
      reject(new Error(`Google Identity Services script failed to load: ${GOOGLE_SCRIPT_URL}`));
    };
    script.addEventListener('load', onLoad);
    script.addEventListener('error', onError);
    // Also for an element found in the page: waiting without a limit could leave the button busy for good.
    const timer = window.setTimeout(() => {
      done();
      script.remove();
      reject(new Error(`Google Identity Services did not load within ${timeoutMs} ms`));
    }, timeoutMs);
  });
}

/**
 * One load attempt shared by every click; a failed attempt is forgotten so the
 * next click tries again.
 */
export function loadGoogleIdentity(timeoutMs = GOOGLE_LOAD_TIMEOUT_MS): Promise<GoogleIdApi> {
  const ready = googleIdApi();
  if (ready) return Promise.resolve(ready);
  if (attempt) return attempt;
  const existing = findScript();
  let pending: Promise<GoogleIdApi>;
  if (existing) {
    pending = waitForScript(existing, timeoutMs);
  } else {
    const script = document.createElement('script');
    script.src = GOOGLE_SCRIPT_URL;
    script.async = true;
    script.defer = true;
    pending = waitForScript(script, timeoutMs);
    document.head.appendChild(script);
  }
  attempt = pending.catch((error: unknown) => {
    attempt = null;
    throw error;
  });
  return attempt;
}
