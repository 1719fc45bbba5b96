import type { DevelopmentSort } from './types';

/**
 * The monitor screens' query keys, in one place. Everything about one monitor
 * starts with `['monitors', id]`, so a refresh can renew one list or all of it.
 */
export const monitorKeys = {
  all: ['monitors'] as const,
  list: (recentHours: number) => ['monitors', 'list', recentHours] as const,
  officialCatalogue: ['monitors', 'official'] as const,
  monitor: (id: string) => ['monitors', id] as const,
  detail: (id: string) => ['monitors', id, 'detail'] as const,
  settings: (id: string) => ['monitors', id, 'settings'] as const,
  createStatus: (id: string) => ['monitors', id, 'createStatus'] as const,
  intelligence: (id: string) => ['monitors', id, 'intelligence'] as const,
  intelligenceRefresh: (id: string) => ['monitors', id, 'intelligence', 'refresh'] as const,
  shareIntelligence: (id: string) => ['monitors', id, 'intelligence', 'share'] as const,
  /** The brief the overview last showed: written by the overview, never fetched, kept for an offline start. */
  shownBrief: (id: string) => ['monitors', id, 'brief'] as const,
  developments: (id: string) => ['monitors', id, 'developments'] as const,
  developmentsPage: (id: string, page: number, sort: DevelopmentSort, alertId: string) =>
    ['monitors', id, 'developments', { page, sort, alertId }] as const,
  overviewDevelopments: (id: string, sort: DevelopmentSort) => ['monitors', id, 'developments', { sort }] as const,
  decisionsPage: (id: string, page: number, filter: string, alertId: string) =>
    ['monitors', id, 'decisions', { page, filter, alertId }] as const,
  decisionsCount: (id: string) => ['monitors', id, 'decisions', 'count'] as const,
  homeBoard: (recentHours: number) => ['home', 'board', recentHours] as const,
  homeSummary: (recentHours: number) => ['home', 'summary', recentHours] as const,
  homeTape: ['home', 'tape'] as const,
};
