// The monitors area's public surface: the model shared by every monitor screen,
// the pieces other screens embed, and the route screens of the workspace.
import type { ComponentType } from 'react';
import { lazyScreen } from '@/kit';

export * from '@/monitorModel';
export {
  NarrativeList,
  DevelopmentDrawer,
  PagePanel,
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

// The route screens of the workspace come in a chunk of their own on the first
// visit to the workspace, shared by all of them.
let loading: Promise<Screens> | null = null;

function loadScreens(): Promise<Screens> {
  loading ??= import('@/monitors/screens').catch((error: unknown) => {
    // Another screen of the workspace may try again.
    loading = null;
    throw error;
  });
  return loading;
}

const onDemand = <K extends keyof Screens>(name: K) =>
  lazyScreen(() => loadScreens().then((screens) => screens[name] as ComponentType), String(name));

export const MonitorWorkspaceLayout = onDemand('MonitorWorkspaceLayout');
export const MonitorIntelLayout = onDemand('MonitorIntelLayout');
export const DevelopmentsTab = onDemand('DevelopmentsTab');
export const GateDecisionsTab = onDemand('GateDecisionsTab');
export const EvidenceTab = onDemand('EvidencePage');
export const MonitorOverview = onDemand('MonitorOverview');

/**
 * The official-monitor picker, met once by a new user; fetched only when the
 * route is entered, so it stays out of the start-up download.
 */
export function loadOfficialOnboardingPage() {
  return import('@/monitors/official').then((official) => ({ default: official.OfficialOnboardingPage }));
}
export { HomeBriefPage, prefetchHomeData } from '@/monitors/home';
export const loadWatchdeskPage = () =>
  import('@/monitors/watchdesk').then((watchdesk) => ({ default: watchdesk.WatchdeskPage }));
export const loadMonitorSettingsPage = () =>
  import('@/monitors/settings').then((settings) => ({ default: settings.MonitorSettingsPage }));
