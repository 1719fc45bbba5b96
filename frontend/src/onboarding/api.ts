import { serviceClient } from '@/api';

// The service's answers are read loosely: a field of the wrong type counts as absent.
export interface CurrentUserAnswer {
  _id?: unknown;
  officialOnboardingSkipped?: unknown;
}

export const fetchCurrentUser = () => serviceClient.get<CurrentUserAnswer | null>('/users/me');
export const fetchHasMonitors = () => serviceClient.get<{ hasMonitors?: unknown } | null>('/monitors/has-any');
export const fetchOfficialMonitors = () => serviceClient.get<unknown>('/monitors/official');
