// The monitors area's public surface: the model shared by every monitor screen,
// the workspace with its developments timeline, and the overview.
export * from '@/monitors/model';
export {
  MonitorWorkspaceLayout,
  MonitorIntelLayout,
  DevelopmentsTab,
  NarrativeList,
  DevelopmentDrawer,
  PagePanel,
  ListPager,
  TopicSpine,
  useMonitorIntel,
  useMonitorWorkspace,
  type MonitorIntelValue,
  type DecisionFilterBar,
} from '@/monitors/workspace';
export { MonitorOverview } from '@/monitors/overview';
