import { useEffect, useRef, useState } from 'react';
import { Link, Navigate, useNavigate, useParams } from 'react-router-dom';
import { buttonClasses, useConfirm } from '@/kit';
import { translate, useTranslation } from '@/i18n';
import { useWideViewport } from '@/layout';
import { useQuery } from '@/query';
import { isUnread } from '@/inbox';
import { errorMessage, notificationDetailQuery, useDeleteNotificationMutation, useMarkReadMutation } from './queries';
import { NotificationDetail } from './NotificationDetail';
import { useViewerTimeZone } from './NotificationCentre';
import { paths } from '@/paths';

function CompactDetail({ id }: { id: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const confirm = useConfirm();
  const timeZone = useViewerTimeZone();
  const loaded = useQuery(notificationDetailQuery(id));
  const read = useMarkReadMutation();
  const deletion = useDeleteNotificationMutation();
  const readAt = read.data ?? null;
  const readError = read.error ? errorMessage(read.error, translate('common.loadFailed')) : null;
  const [actionError, setActionError] = useState<string | null>(null);
  // A deleted notification's page is on its way out: its buttons stay off until it leaves.
  const deleting = deletion.isPending || deletion.isSuccess;
  // The read is asked once per page, however often the record is renewed meanwhile.
  const readAsked = useRef(false);

  // Opening an unread notification reads it; it shows once the service has the read.
  const record = loaded.data;
  const { mutate: markRead } = read;
  useEffect(() => {
    if (!record || !isUnread(record) || readAsked.current) return;
    readAsked.current = true;
    markRead(id);
  }, [record, id, markRead]);

  const remove = async () => {
    const confirmed = await confirm({
      title: t('notifications.delete'),
      description: t('notifications.deleteConfirm'),
      confirmText: t('common.delete'),
      danger: true,
    });
    if (!confirmed) return;
    setActionError(null);
    deletion.mutate(id, {
      onSuccess: () => void navigate(paths.notifications, { replace: true }),
      onError: (failure) => setActionError(errorMessage(failure, translate('notifications.deleteFailed'))),
    });
  };

  const failure = loaded.error ? errorMessage(loaded.error, translate('common.loadFailed')) : readError;
  const shown =
    record && !failure && (!isUnread(record) || readAt) ? { ...record, readAt: record.readAt ?? readAt } : null;
  if (failure) {
    return (
      <div className="flex flex-col items-center gap-3 px-4 py-10 text-center">
        <p className="text-sm text-vale-danger" role="alert">
          {failure}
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
      {shown ? (
        <>
          {actionError ? (
            <p className="text-xs text-vale-danger" role="alert">
              {actionError}
            </p>
          ) : null}
          <NotificationDetail
            record={shown}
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
