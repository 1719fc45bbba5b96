import { useState } from 'react';
import { Button } from '@/kit';
import { useTranslation } from '@/i18n';
import { ClusterItemsDrawer } from './ClusterItemsDrawer';
import { clusterHint, type FeedItemRecord } from './model';

/** "N more sources reported the same event" with a way into the cluster; nothing for a lone item. */
export function ClusterHint({ item, monitorId }: { item: FeedItemRecord; monitorId: string | null | undefined }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const hint = clusterHint(item);
  if (!hint || !monitorId) return null;
  return (
    <div className="flex flex-wrap items-center gap-2 text-xs text-vale-muted">
      <span>{t(hint.key, hint.params)}</span>
      <Button variant="link" size="xs" className="text-xs" onClick={() => setOpen(true)}>
        {t('common.view')}
      </Button>
      <ClusterItemsDrawer monitorId={monitorId} clusterId={item.clusterId} open={open} onClose={() => setOpen(false)} />
    </div>
  );
}
