/**
 * Keeps the object already shown when a re-fetched answer serialises the same,
 * so that nothing re-renders and scroll positions survive polling.
 */
export function keepStable<T>(previous: T | undefined | null, next: T): T {
  if (previous === undefined || previous === null) return next;
  try {
    return JSON.stringify(previous) === JSON.stringify(next) ? previous : next;
  } catch {
    return next;
  }
}
