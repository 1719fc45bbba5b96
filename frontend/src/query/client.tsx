import { QueryClient, QueryClientProvider, notifyManager } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';

// Answers reach the screens in the same task as they arrive rather than one
// timer later: a screen shows an answer as soon as it has it, and tests that
// drive time by hand see it without an extra timer step.
notifyManager.setScheduler(queueMicrotask);

/**
 * The loading rules every signed-in screen shares. A failure shows at once
 * (the screens say what failed and offer their own way to try again), and an
 * answer is stale as soon as it arrives, so a screen opened again asks afresh.
 * Answers stay cached for the library's default time: a query dropped at once
 * could be collected between a screen's render and its mount on a busy
 * machine, leaving that screen waiting for an answer nobody asks for.
 */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        retry: false,
        refetchOnWindowFocus: false,
        refetchOnReconnect: false,
      },
    },
  });
}

/** One client per signed-in frame: signing out drops every answer with the frame. */
export function QueryProvider({ children, client }: { children: ReactNode; client?: QueryClient }) {
  const [own] = useState(() => client ?? createQueryClient());
  return <QueryClientProvider client={own}>{children}</QueryClientProvider>;
}
