import { queryOptions } from '@/query';
import { loadProfile } from './api';
import { accountKeys } from './keys';

/** The signed-in user's profile as the service keeps it. */
export function profileQueryOptions() {
  return queryOptions({ queryKey: accountKeys.profile, queryFn: loadProfile });
}
