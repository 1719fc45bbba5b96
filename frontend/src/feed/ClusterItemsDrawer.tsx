import { serviceMessage } from '@/api';
import { Avatar, Drawer } from '@/kit';
import { formatRelativeWithStamp, translate, useTranslation } from '@/i18n';
import { useQuery } from '@/query';
import { useUserTimeZone } from './model';
import { FeedItemLink } from './pieces';
import { clusterItemsQueryOptions } from './queries';

export interface ClusterItemsDrawerProps {
  monitorId: string | null | undefined;
  clusterId: string | null | undefined;
  open: boolean;
  onClose: () => void;
}

export function ClusterItemsDrawer({ monitorId, clusterId, open, onClose }: ClusterItemsDrawerProps) {
  const { t } = useTranslation();
  const timeZone = useUserTimeZone();
  const asking = open && !!monitorId && !!clusterId;
  const load = useQuery({ ...clusterItemsQueryOptions(monitorId ?? '', clusterId ?? ''), enabled: asking });
  const failure = load.error;
  const shown = {
    items: asking ? load.data : undefined,
    error: asking && failure ? serviceMessage(failure) || translate('common.loadFailed') : '',
  };

  let body;
  if (shown.error) body = <p className="text-sm text-vale-danger">{shown.error}</p>;
  else if (!shown.items) body = <p className="text-sm text-vale-muted">{t('common.loading')}</p>;
  else if (shown.items.length === 0) body = <p className="text-sm text-vale-muted">{t('monitors.clusterEmpty')}</p>;
  else
    body = (
      <ul className="flex flex-col gap-2">
        {shown.items.map((item) => {
          const source = item.sourceDisplayName?.trim() ?? '';
          const time = formatRelativeWithStamp(item.publishedAt, timeZone);
          return (
            <li key={item.id} className="rounded-md border border-vale-border/20 bg-vale-surface-high/20 px-3 py-2">
              <div className="flex items-center gap-1.5 text-xs text-vale-muted">
                <Avatar name={source} src={item.sourceAvatarUrl} size="xs" className="size-5" />
                <span className="truncate">{source || t('sources.unnamed')}</span>
                <span>·</span>
                <time title={time.absolute}>{time.display}</time>
              </div>
              <FeedItemLink feedItemId={item.id} monitorId={monitorId} className="mt-1 text-sm text-vale-text">
                {item.title?.trim() || '—'}
              </FeedItemLink>
            </li>
          );
        })}
      </ul>
    );

  return (
    <Drawer
      open={open}
      onClose={onClose}
      title={t('monitors.clusterDrawerTitle')}
      description={t('monitors.clusterDrawerDesc')}
    >
      {body}
    </Drawer>
  );
}
