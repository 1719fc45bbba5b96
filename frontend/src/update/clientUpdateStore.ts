import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';

/** Shared by the profile's "Check for updates" and the update dialog that answers it. */
export interface ClientUpdateStoreState {
  checkNonce: number;
  busy: boolean;
  requestManualCheck(): void;
  setBusy(busy: boolean): void;
}

export const clientUpdateStore = createStore<ClientUpdateStoreState>()((set) => ({
  checkNonce: 0,
  busy: false,
  requestManualCheck: () => set((state) => ({ checkNonce: state.checkNonce + 1 })),
  setBusy: (busy) => set({ busy }),
}));

export function useClientUpdate<T>(selector: (state: ClientUpdateStoreState) => T): T {
  return useStore(clientUpdateStore, selector);
}
