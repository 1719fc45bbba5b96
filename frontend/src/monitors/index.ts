// The monitors area's public surface: the model shared by every monitor screen,
// the pieces other screens embed, and the route screens of the workspace.
import { createElement, lazy, Suspense, type ComponentType } from 'react';

export * from '@/monitors/model';
export {
  NarrativeList,
  DevelopmentDrawer,
  PagePanel,
  ListPager,
  TopicSpine,
  SortToggle,
  useMonitorIntel,
  useMonitorWorkspace,
  useViewerTz,
  type MonitorIntelValue,
  type DecisionFilterBar,
  type NarrativeListProps,
  type DevelopmentDrawerProps,
} from '@/monitors/workspace';

type Screens = typeof import('@/monitors/screens');

// The route screens come in their own chunk on the first visit to the workspace,
// which keeps them out of the start-up download. Once the chunk is in, the screens
// render directly: a suspending screen would hold every later tab switch back by
// the renderer's reveal throttle.
let loaded: Screens | null = null;
let loading: Promise<Screens> | null = null;

function loadScreens(): Promise<Screens> {
  loading ??= import('@/monitors/screens').then((screens) => (loaded = screens));
  return loading;
}

function onDemand<K extends keyof Screens>(name: K): ComponentType {
  const Lazy = lazy(() => loadScreens().then((screens) => ({ default: screens[name] as ComponentType })));
  function OnDemandScreen() {
    if (loaded) return createElement(loaded[name] as ComponentType);
    return createElement(Suspense, { fallback: null }, createElement(Lazy));
  }
  OnDemandScreen.displayName = `OnDemand(${String(name)})`;
  return OnDemandScreen;
}

export const MonitorWorkspaceLayout = onDemand('MonitorWorkspaceLayout');
export const MonitorIntelLayout = onDemand('MonitorIntelLayout');
export const DevelopmentsTab = onDemand('DevelopmentsTab');
export const MonitorOverview = onDemand('MonitorOverview');

/**
 * The official-monitor picker, met once by a new user; fetched only when the
 * route is entered, so it stays out of the start-up download.
 */
export function loadOfficialOnboardingPage() {
  return import('@/monitors/official').then((official) => ({ default: official.OfficialOnboardingPage }));
}
export { HomeBriefPage, prefetchHomeData } from '@/monitors/home';
export const loadWatchdeskPage = () => import('@/monitors/watchdesk').then((watchdesk) => ({ default: watchdesk.WatchdeskPage }));
export const loadMonitorSettingsPage = () =>
  import('@/monitors/settings').then((settings) => ({ default: settings.MonitorSettingsPage }));
