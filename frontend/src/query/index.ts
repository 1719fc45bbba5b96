// Server data for the signed-in screens: one query client per frame with the
// shared loading rules, and the account's kept answers for offline reading.
// Screens ask through their area's api functions and keep their query keys in
// one place per area.
export { QueryProvider, createQueryClient } from './client';
export { GuestQueryProvider, loadGuestRuntime, useGuestMutation, type GuestMutation } from './guest';
export { askAgain } from './askAgain';
export { pause } from './pause';
export {
  keepPreviousData,
  mutationOptions,
  queryOptions,
  skipToken,
  useMutation,
  useQuery,
  useQueryClient,
  useIsFetching,
  type QueryClient,
  type UseQueryResult,
} from '@tanstack/react-query';
