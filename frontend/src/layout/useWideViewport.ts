import { useMediaQuery } from '@/kit';

export const WIDE_QUERY = '(min-width: 768px)';

export function useWideViewport(): boolean {
  return useMediaQuery(WIDE_QUERY);
}
