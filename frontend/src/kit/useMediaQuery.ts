import { useCallback, useSyncExternalStore } from 'react';

function mediaList(query: string): MediaQueryList | null {
  try {
    return typeof window !== 'undefined' && typeof window.matchMedia === 'function' ? window.matchMedia(query) : null;
  } catch {
    return null;
  }
}

/**
 * Whether a media query matches, following its changes. Where the query
 * cannot be evaluated (no window, no matchMedia) it counts as matching: the
 * layouts ask for their wide form, which is the one to assume then.
 */
export function useMediaQuery(query: string): boolean {
  const subscribe = useCallback(
    (onChange: () => void) => {
      const list = mediaList(query);
      if (!list) return () => {};
      list.addEventListener('change', onChange);
      return () => list.removeEventListener('change', onChange);
    },
    [query],
  );
  const read = useCallback(() => mediaList(query)?.matches ?? true, [query]);
  return useSyncExternalStore(subscribe, read, () => true);
}
