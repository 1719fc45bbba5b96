/** Loads an address as a new page in place of the current history entry. */
export function replacePage(url: string): void {
  window.location.replace(url);
}
