// The route screens of the area, loaded on first visit (see index.ts).
export { MonitorWorkspaceLayout, MonitorIntelLayout, DevelopmentsTab } from '@/monitors/workspace';
export { MonitorOverview } from '@/monitors/overview';
