export { MonitorWorkspaceLayout, errorText } from './MonitorWorkspaceLayout';
export {
  LIST_REFRESH_MS,
  WORKSPACE_LIST_HOURS,
  developmentsPageQueryOptions,
  monitorDetailQueryOptions,
  useDevelopmentsPage,
  useMonitorDetail,
  useWorkspaceList,
  workspaceListQueryOptions,
} from './queries';
export { MonitorIntelLayout, notReadyKey } from './MonitorIntelLayout';
export { DevelopmentsTab } from './DevelopmentsTab';
export { EvidencePage } from './EvidencePage';
export { NarrativeList, developmentBadge, type NarrativeListProps } from './NarrativeList';
export { DevelopmentDrawer, type DevelopmentDrawerProps } from './DevelopmentDrawer';
export { PagePanel, type PagePanelProps } from './PagePanel';
export { MonitorHeaderActions } from './headerActions';
export { TopicSpine, spineCharacter, type TopicSpineProps } from './TopicSpine';
export { SortToggle } from './SortToggle';
export { baselineEmptyState, CatchingUpNote } from './BaselineNotes';
export {
  useMonitorIntel,
  useMonitorWorkspace,
  type MonitorIntelValue,
  type WorkspaceContextValue,
  type DecisionFilterBar,
} from './context';
export { useViewerTz, useWideLayout } from './hooks';
export { availableIntelTabs, type IntelTab } from './tabs';
export { rememberMonitorId, lastMonitorId } from './frameLink';
export { shownMonitors } from './selection';
