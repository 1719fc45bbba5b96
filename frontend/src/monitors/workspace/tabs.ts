export type IntelTab = 'developments' | 'decisions' | 'evidence';

/**
 * The tabs whose screens exist in this build. A tab is added here together
 * with its route; the tab bar and the overview's links show only these.
 */
export const availableIntelTabs: readonly IntelTab[] = ['developments', 'decisions', 'evidence'];

export function intelTabOf(pathname: string): IntelTab {
  if (pathname.includes('/decisions')) return 'decisions';
  if (pathname.includes('/evidence')) return 'evidence';
  return 'developments';
}
