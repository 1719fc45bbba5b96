import { serviceClient } from '@/api';
import { buildQuery, encodeId, wholeQuery } from './query';
import type {
  AlertRecord,
  CreateStatusRecord,
  DevelopmentRecord,
  GateDecisionRecord,
  GateTapeItem,
  HomeFeed,
  JudgeSettings,
  MetricsSummary,
  MonitorIntelligence,
  MonitorRecord,
  OfficialMonitorEntry,
  Paged,
  TopicScope,
} from './types';

const monitorPath = (id: string) => `/monitors/${encodeId(id)}`;

function asList<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

function asPaged<T>(value: unknown): Paged<T> {
  const body = (value && typeof value === 'object' ? value : {}) as { items?: unknown; total?: unknown };
  const items = asList<T>(body.items);
  const total = Number(body.total);
  return { items, total: Number.isFinite(total) && total >= 0 ? Math.floor(total) : items.length };
}

/** A number is the window in hours; a text is a query passed whole ("recentHours=24"). */
export function listMonitors(recentHours: number | string = 2160): Promise<MonitorRecord[]> {
  const query = typeof recentHours === 'number' ? buildQuery({ recentHours }) : wholeQuery(recentHours);
  return serviceClient.get<unknown>(`/monitors${query}`).then((body) => asList<MonitorRecord>(body));
}

export async function hasAnyMonitor(): Promise<boolean> {
  const body = await serviceClient.get<{ hasMonitors?: unknown } | null>('/monitors/has-any');
  return body?.hasMonitors === true;
}

export function getMetricsSummary(recentHours = 24): Promise<MetricsSummary> {
  return serviceClient.get<MetricsSummary>(`/monitors/metrics-summary${buildQuery({ recentHours })}`);
}

export async function getGateTape(): Promise<GateTapeItem[]> {
  const body = await serviceClient.get<{ items?: unknown } | null>('/monitors/gate-tape');
  return asList<GateTapeItem>(body?.items);
}

/** The longest topic the service takes, in UTF-16 units of the trimmed text as it counts them. */
export const TOPIC_MAX_LENGTH = 500;

export function createMonitor(topic: string): Promise<{ id: string; createStep: string }> {
  return serviceClient.post<{ id: string; createStep: string }>('/monitors', { topic: topic.trim() });
}

export function getCreateStatus(id: string): Promise<CreateStatusRecord> {
  return serviceClient.get<CreateStatusRecord>(`${monitorPath(id)}/create-status`);
}

export function getMonitorIntelligence(id: string, query: string): Promise<MonitorIntelligence> {
  return serviceClient.get<MonitorIntelligence>(`${monitorPath(id)}/intelligence${wholeQuery(query)}`);
}

export function getMonitor(id: string): Promise<MonitorRecord> {
  return serviceClient.get<MonitorRecord>(monitorPath(id));
}

export function updateTopicScope(id: string, scope: TopicScope): Promise<MonitorRecord> {
  return serviceClient.patch<MonitorRecord>(`${monitorPath(id)}/topic-scope`, scope);
}

export function updateJudge(id: string, judge: JudgeSettings): Promise<MonitorRecord> {
  return serviceClient.patch<MonitorRecord>(`${monitorPath(id)}/judge`, judge);
}

export function resetCriteriaPrompt(id: string): Promise<MonitorRecord> {
  return serviceClient.post<MonitorRecord>(`${monitorPath(id)}/judge/reset-criteria-prompt`);
}

export function setPushPreference(id: string, pushOnDevelopmentUpdate: boolean): Promise<MonitorRecord> {
  return serviceClient.patch<MonitorRecord>(`${monitorPath(id)}/push-preference`, { pushOnDevelopmentUpdate });
}

export async function deleteMonitor(id: string): Promise<void> {
  await serviceClient.delete<unknown>(monitorPath(id));
}

export function listOfficialMonitors(): Promise<OfficialMonitorEntry[]> {
  return serviceClient.get<unknown>('/monitors/official').then((body) => asList<OfficialMonitorEntry>(body));
}

export function subscribeOfficialMonitor(id: string): Promise<{ subscribedAt: string; muted: boolean }> {
  return serviceClient.post<{ subscribedAt: string; muted: boolean }>(`${monitorPath(id)}/subscribe`);
}

export type SubscriptionChange = { muted: boolean } | { pushOnDevelopmentUpdate: boolean };

export function updateSubscription(
  id: string,
  change: SubscriptionChange,
): Promise<{ muted?: boolean; pushOnDevelopmentUpdate?: boolean }> {
  return serviceClient.patch(`${monitorPath(id)}/subscription`, change);
}

export async function unsubscribeOfficialMonitor(id: string): Promise<void> {
  await serviceClient.delete<unknown>(`${monitorPath(id)}/subscription`);
}

export function skipOfficialOnboarding(): Promise<{ _id: string }> {
  return serviceClient.post<{ _id: string }>('/users/me/official-onboarding/skip');
}

export interface DevelopmentQuery {
  page?: number;
  pageSize?: number;
  recentHours?: number | string;
  sort?: 'updated';
}

export async function listDevelopments(id: string, query: DevelopmentQuery = {}): Promise<Paged<DevelopmentRecord>> {
  const body = await serviceClient.get<unknown>(`${monitorPath(id)}/developments${buildQuery({ ...query })}`);
  return asPaged<DevelopmentRecord>(body);
}

export function getDevelopmentByAlert(id: string, alertId: string): Promise<DevelopmentRecord> {
  return serviceClient.get<DevelopmentRecord>(`${monitorPath(id)}/developments/by-alert/${encodeId(alertId)}`);
}

export function getHomeFeed(recentHours = 24): Promise<HomeFeed> {
  return serviceClient.get<HomeFeed>(`/users/me/home-feed${buildQuery({ recentHours })}`);
}

export function getAlert(id: string, alertId: string): Promise<AlertRecord> {
  return serviceClient.get<AlertRecord>(`${monitorPath(id)}/alerts/${encodeId(alertId)}`);
}

export interface GateDecisionQuery {
  page?: number;
  pageSize?: number;
  recentHours?: number | string;
  action?: 'wake' | 'drop';
}

export async function listGateDecisions(id: string, query: GateDecisionQuery = {}): Promise<Paged<GateDecisionRecord>> {
  const body = await serviceClient.get<unknown>(`${monitorPath(id)}/gate-decisions${buildQuery({ ...query })}`);
  return asPaged<GateDecisionRecord>(body);
}

export function getGateDecision(id: string, decisionId: string): Promise<GateDecisionRecord> {
  return serviceClient.get<GateDecisionRecord>(`${monitorPath(id)}/gate-decisions/${encodeId(decisionId)}`);
}
