import { desktopBridge } from '@/desktop';
import { saveQuietHours } from '@/quiet';
import { useMutation } from '@/query';

// The desktop section's writes to this machine, apart from `queries.ts`: the
// sign-in screens import that file, and the quiet-hours rules (with their
// time-zone library) would otherwise come with the first screen.

/** Keeps this machine's quiet hours in the shell's store; the quiet store, which the screens read, follows it. */
export function useSaveQuietHoursMutation() {
  return useMutation({ mutationFn: saveQuietHours });
}

/** Turns starting with the session on or off through the shell, which keeps the choice. */
export function useAutostartMutation() {
  return useMutation({
    mutationFn: async (enabled: boolean) => {
      if (!(await desktopBridge.setDesktopAutostartPreference(enabled)))
        throw new Error(`the shell did not keep autostart ${enabled ? 'on' : 'off'}`);
    },
  });
}
