import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';

export interface ConnectivityState {
  /** False from a request that got no answer at all until the next one that does. */
  reachable: boolean;
}

/**
 * Whether the service answers, as the last request found it. Only a request
 * that got no response counts against it: an error answer still came from a
 * service that is there.
 */
export const connectivityStore = createStore<ConnectivityState>()(() => ({ reachable: true }));

export function markReachable(): void {
  if (!connectivityStore.getState().reachable) connectivityStore.setState({ reachable: true });
}

export function markUnreachable(): void {
  if (connectivityStore.getState().reachable) connectivityStore.setState({ reachable: false });
}

export function useServiceReachable(): boolean {
  return useStore(connectivityStore, (state) => state.reachable);
}
