import { useSyncExternalStore } from 'react';

export const WIDE_QUERY = '(min-width: 768px)';

function query(): MediaQueryList | null {
  try {
    return typeof window !== 'undefined' && typeof window.matchMedia === 'function'
      ? window.matchMedia(WIDE_QUERY)
      : null;
  } catch {
    return null;
  }
}

function subscribe(listener: () => void): () => void {
  const list = query();
  if (!list) return () => {};
  list.addEventListener('change', listener);
  return () => list.removeEventListener('change', listener);
}

/** Where the query cannot be evaluated the wide layout is assumed. */
function isWide(): boolean {
  return query()?.matches ?? true;
}

export function useWideViewport(): boolean {
  return useSyncExternalStore(subscribe, isWide, () => true);
}
