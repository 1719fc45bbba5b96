import { resolveTimeZone } from '@/i18n';
import { useMediaQuery } from '@/kit';
import { useSession } from '@/session';

/** The session user's zone, validated; times are always shown in it. */
export function useViewerTz(): string {
  const zone = useSession((state) => state.user?.timeZone);
  return resolveTimeZone(zone);
}

/** The workspace's wide form (topic list beside the content) from 768 px. */
export function useWideLayout(): boolean {
  return useMediaQuery('(min-width: 768px)');
}
