// The route screens of the area, loaded on first visit (see index.ts).
export { MonitorWorkspaceLayout, MonitorIntelLayout, DevelopmentsTab, EvidencePage } from '@/monitors/workspace';
export { GateDecisionsTab } from '@/monitors/gate';
export { MonitorOverview } from '@/monitors/overview';
