// The page API the shell injects. Commands are sent by the calls generated
// from desktop/commands.json (generated/commands.ts); events are listened to here.
import type { ShellApi } from './environment';

function shellApi(): ShellApi {
  const api = typeof window === 'undefined' ? undefined : window.__NORVALE__;
  if (!api) throw new Error('not desktop');
  return api;
}

/** Calls a shell command; rejects with the shell's failure text as the error message. */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await shellApi().invoke(cmd, args)) as T;
}

/** Listens to a shell event; answers the function that stops listening. */
export function listen(event: string, cb: (payload: unknown) => void): Promise<() => void> {
  return shellApi().listen(event, cb);
}
