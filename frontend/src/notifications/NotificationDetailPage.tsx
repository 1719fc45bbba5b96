import { useEffect, useState } from 'react';
import { Link, Navigate, useNavigate, useParams } from 'react-router-dom';
import { buttonClasses, useConfirm } from '@/kit';
import { translate, useTranslation } from '@/i18n';
import { useWideViewport } from '@/layout';
import { deleteNotification, getNotification, markNotificationRead } from './api';
import { useUnreadCount } from './hooks';
import { errorMessage, notificationListStore } from './listStore';
import { isUnread, type NotificationRecord } from './model';
import { NotificationDetail } from './NotificationDetail';
import { useViewerTimeZone } from './NotificationCentre';
import { paths } from '@/paths';

type Loaded = { id: string; record: NotificationRecord | null; error: string | null };

function CompactDetail({ id }: { id: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const confirm = useConfirm();
  const timeZone = useViewerTimeZone();
  const { refresh } = useUnreadCount(0);
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);
  const [deleting, setDeleting] = useState(false);

  useEffect(() => {
    let current = true;
    (async () => {
      const record = await getNotification(id);
      if (isUnread(record)) {
        await markNotificationRead(id);
        const readAt = new Date().toISOString();
        notificationListStore.getState().patchItem(id, { readAt });
        void refresh();
        return { ...record, readAt };
      }
      return record;
    })().then(
      (record) => {
        if (current) setLoaded({ id, record, error: null });
      },
      (failure: unknown) => {
        if (current) setLoaded({ id, record: null, error: errorMessage(failure, translate('common.loadFailed')) });
      },
    );
    return () => {
      current = false;
    };
  }, [id, refresh]);

  const remove = async () => {
    const confirmed = await confirm({
      title: t('notifications.delete'),
      description: t('notifications.deleteConfirm'),
      confirmText: t('common.delete'),
      danger: true,
    });
    if (!confirmed) return;
    setDeleting(true);
    setActionError(null);
    try {
      await deleteNotification(id);
      notificationListStore.getState().removeItem(id);
      void refresh();
      void navigate(paths.notifications, { replace: true });
    } catch (failure) {
      setActionError(errorMessage(failure, translate('notifications.deleteFailed')));
      setDeleting(false);
    }
  };

  const current = loaded?.id === id ? loaded : null;
  if (current && !current.record) {
    return (
      <div className="flex flex-col items-center gap-3 px-4 py-10 text-center">
        <p className="text-sm text-vale-danger" role="alert">
          {current.error}
        </p>
        <Link to={paths.notifications} className={buttonClasses('outline', 'sm')}>
          {t('notifications.backToList')}
        </Link>
      </div>
    );
  }
  return (
    <section aria-label={t('notifications.detail')} className="flex flex-col gap-4 px-4 py-4">
      <header className="flex items-center justify-between gap-2">
        <h1 className="font-serif text-lg font-semibold text-vale-text">{t('notifications.detail')}</h1>
        <Link to={paths.notifications} className="text-xs text-vale-accent underline-offset-2 hover:underline">
          {t('notifications.backToList')}
        </Link>
      </header>
      {current?.record ? (
        <>
          {actionError ? (
            <p className="text-xs text-vale-danger" role="alert">
              {actionError}
            </p>
          ) : null}
          <NotificationDetail
            record={current.record}
            wide={false}
            timeZone={timeZone}
            deleting={deleting}
            onDelete={() => void remove()}
          />
        </>
      ) : (
        <p className="text-sm text-vale-muted">{t('common.loading')}</p>
      )}
    </section>
  );
}

/** The detail route: a page of its own on narrow screens, the centre's selection on wide ones. */
export function NotificationDetailPage() {
  const wide = useWideViewport();
  const { id = '' } = useParams();
  if (wide) return <Navigate to={paths.notificationInCentre(id)} replace />;
  return <CompactDetail key={id} id={id} />;
}
