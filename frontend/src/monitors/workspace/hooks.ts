import { useSyncExternalStore } from 'react';
import { resolveTimeZone } from '@/i18n';
import { useSession } from '@/session';

/** The session user's zone, validated; times are always shown in it. */
export function useViewerTz(): string {
  const zone = useSession((state) => state.user?.timeZone);
  return resolveTimeZone(zone);
}

const WIDE_QUERY = '(min-width: 768px)';

function subscribeWide(onChange: () => void): () => void {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return () => {};
  const list = window.matchMedia(WIDE_QUERY);
  list.addEventListener('change', onChange);
  return () => list.removeEventListener('change', onChange);
}

function readWide(): boolean {
  // Where the query cannot be evaluated the wide layout is assumed.
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return true;
  return window.matchMedia(WIDE_QUERY).matches;
}

export function useWideLayout(): boolean {
  return useSyncExternalStore(subscribeWide, readWide, () => true);
}
