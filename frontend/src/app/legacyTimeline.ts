import { paths } from '@/paths';
/** Where the retired timeline address of a monitor leads now. */
export function legacyTimelineTarget(id: string | undefined, search: string): string {
  if (!id) return paths.monitors;
  const params = new URLSearchParams(search);
  const tab = params.get('tab');
  const alertId = (params.get('alertId') ?? '').trim();
  const base = paths.monitor(id);
  const withAlert = alertId ? `?alertId=${encodeURIComponent(alertId)}` : '';
  if (tab === 'alerts') return alertId ? `${base}/developments${withAlert}` : `${base}/decisions?filter=wake`;
  if (tab === 'decisions') return `${base}/decisions${withAlert}`;
  if (tab === 'evidence') return `${base}/evidence`;
  return `${base}/developments${withAlert}`;
}
