import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import './scheduler';

/**
 * The signed-out screens (sign-in, registration, password reset) write
 * through mutations as every other screen does, but read nothing: their
 * client has no loading rules and no kept answers, so the first screen does
 * not carry the frame's client and its storage.
 */
export function GuestQueryProvider({ children }: { children: ReactNode }) {
  const [client] = useState(() => new QueryClient({ defaultOptions: { mutations: { networkMode: 'always' } } }));
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}
