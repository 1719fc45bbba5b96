import { MutationObserver, QueryClient } from '@tanstack/react-query';
import './scheduler';

// The query library as the signed-out screens use it, in a chunk of its own
// that arrives after their first paint (see `GuestQueryProvider`).
export { MutationObserver };

export function createGuestClient(): QueryClient {
  return new QueryClient({ defaultOptions: { mutations: { networkMode: 'always' } } });
}
