import { paths } from '@/paths';
const DEFAULT_RETURN = paths.monitors;

/**
 * Where the sign-in screen returns to: the guard's navigation state first, then
 * the `from` query parameter that the 401 rule puts in the address.
 */
export function signInReturnPath(state: unknown, search: string): string {
  const fromState = state && typeof state === 'object' ? (state as { from?: unknown }).from : undefined;
  if (typeof fromState === 'string' && fromState !== '') return fromState;
  const fromQuery = new URLSearchParams(search).get('from');
  if (fromQuery) return fromQuery;
  return DEFAULT_RETURN;
}
