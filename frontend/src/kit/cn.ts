import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';
import { whenIdle } from './idle';

// The screens ask for the same few combinations over and over (a class list per
// row of a long list), and a merge costs far more than a lookup. The table is
// bounded in case a caller builds its classes from data.
const merged = new Map<string, string>();
const MERGED_LIMIT = 2000;

/** Joins class names; later Tailwind utilities win over earlier conflicting ones. */
export function cn(...inputs: ClassValue[]): string {
  const joined = clsx(inputs);
  let result = merged.get(joined);
  if (result === undefined) {
    result = twMerge(joined);
    if (merged.size >= MERGED_LIMIT) merged.clear();
    merged.set(joined, result);
  }
  return result;
}

/**
 * The merger builds its table of Tailwind's classes on its first call (20-40 ms
 * measured); a screen that is about to wait for the network pays it then, in
 * idle time, rather than in the render of the first screen that merges.
 */
export function prepareClassMerge(): void {
  whenIdle(() => void twMerge('p-0 p-1'));
}
