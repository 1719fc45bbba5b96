import type { JudgeSettings } from '@/api';

export type { JudgeSettings };

export type CreateStatus = 'processing' | 'ready' | 'failed';

export interface MonitorMetrics {
  newLast24h?: number;
  heatIndex?: number | null;
  lastActivityAt?: string;
}

export interface TopicScope {
  focus: string[];
  exclude: string[];
  notes: string;
}

export interface MonitorRecord {
  id: string;
  title: string;
  description?: string;
  createStatus: CreateStatus;
  createStep: string;
  createHints?: string[];
  baselineStatus?: string;
  createdAt: string;
  updatedAt: string;
  subscribedAt?: string | null;
  sourceIds: string[];
  metrics?: MonitorMetrics;
  entities?: string[];
  keywords?: string[];
  isOfficial?: boolean;
  subscriptionMuted?: boolean;
  subscriptionPushOnDevelopmentUpdate?: boolean;
  pushOnDevelopmentUpdate?: boolean;
  publicReportSlug?: string;
  publicReportGeneratedAt?: string;
  topicScope?: TopicScope;
  judge?: JudgeSettings;
  criteriaPromptDefault?: string;
}

export interface CreateStatusRecord {
  createStatus: CreateStatus;
  createStep: string;
  createError?: string;
}

export interface BriefMeta {
  runId?: string;
  completedAt?: string;
  changeType?: string;
  keyChanges?: string[];
  periodKey?: string;
  windowLabel?: string;
}

export interface MonitorIntelligence {
  monitorId: string;
  intelligenceReady: boolean;
  weeklyBrief: string[];
  briefMeta?: BriefMeta;
  lastActivityAt?: string;
}

export interface DevelopmentUpdate {
  at: string;
  title: string;
  feedItemId?: string;
}

export interface SourcePreview {
  sourceId: string;
  displayName: string;
  avatarUrl: string | null;
}

export interface DevelopmentRecord {
  id: string;
  title: string;
  summary?: string;
  timelineAt?: string | null;
  occurredAt?: string | null;
  lastMeaningfulAt?: string | null;
  createdAt: string;
  lifecycleStage?: string | null;
  updates?: DevelopmentUpdate[];
  evidenceItemIds?: string[];
  primaryEvidenceItemId?: string | null;
  primarySourceDisplayName?: string | null;
  primarySourceAvatarUrl?: string | null;
  sourcePreviews?: SourcePreview[];
}

export interface AlertRecord {
  decisionId?: string;
}

export interface GateTapeItem {
  id: string;
  itemTitle?: string;
  title?: string;
  action: string;
  feedItemId?: string | null;
  monitorId: string;
  createdAt: string;
}

export interface HomeFeedEntry {
  id: string;
  monitorId: string;
  monitorTitle: string;
  title: string;
  timelineAt?: string | null;
  occurredAt?: string | null;
  sourcePreviews?: SourcePreview[];
}

export interface HomeFeed {
  items: HomeFeedEntry[];
  todayCount: number;
}

export interface MetricsSummary {
  gateStats: { total: number; drop: number };
}

export interface OfficialMonitorEntry {
  id: string;
  title: string;
  description?: string;
  heatIndex: number | null;
  newLast24h?: number;
  sourceCount: number;
  subscribed: boolean;
  subscribedAt: string | null;
  subscriptionMuted: boolean | null;
  publicReportSlug?: string;
  publicReportGeneratedAt?: string | null;
}

export interface Paged<T> {
  items: T[];
  total: number;
}

/** The gate's record is owned by the gate screens; the model only pages it. */
export interface GateDecisionRecord {
  id: string;
  monitorId?: string;
  createdAt: string;
  finalAction?: string;
  [field: string]: unknown;
}

export type DevelopmentSort = 'updated' | 'timeline';
