import { useState } from 'react';
import { Link } from 'react-router-dom';
import { MoreHorizontal } from 'lucide-react';
import { Avatar, Button, IconButton, buttonClasses, cn, useEscape, useScrollLock } from '@/kit';
import { formatDayAware, isTranslationKey, useTranslation } from '@/i18n';
import { openExternalUrl } from '@/desktop';
import { EvidenceRow } from '@/feed';
import { MonitorQualityFeedbackDialog, type FeedbackInit } from '@/feedback';
import { paths } from '@/paths';
import { NotificationShareButton, notificationShareModel, useSharePreview } from '@/share';
import {
  clampedUrgency,
  displayTitle,
  isUnread,
  openableLink,
  secondaryText,
  sourceLabel,
  urgencyLevel,
  urgencyPercent,
  type NotificationRecord,
} from '@/inbox';

const urgencyColour = { high: 'bg-vale-danger', medium: 'bg-vale-warn', low: 'bg-vale-accent', unset: '' } as const;

export interface NotificationActionsProps {
  record: NotificationRecord;
  timeZone: string;
  wide: boolean;
  marking?: boolean;
  deleting?: boolean;
  onMarkRead?: () => void;
  onDelete: () => void;
}

/** What the feedback dialog is told about this notification; only what is known is sent. */
export function notificationFeedbackInit(record: NotificationRecord): FeedbackInit | null {
  const monitorId = (record.monitorId ?? '').trim();
  if (!monitorId) return null;
  const alertId = (record.alertId ?? '').trim();
  return {
    monitorId,
    subjectType: 'notification',
    sourceSurface: 'notification_detail',
    notificationId: record.id,
    ...(alertId ? { alertId } : {}),
  };
}

function monitorLink(record: NotificationRecord): string | null {
  const monitorId = (record.monitorId ?? '').trim();
  return monitorId ? paths.developments(monitorId, record.alertId) : null;
}

export function NotificationActions({
  record,
  timeZone,
  wide,
  marking = false,
  deleting = false,
  onMarkRead,
  onDelete,
}: NotificationActionsProps) {
  const { t } = useTranslation();
  // The compact sheet closes before the preview opens, so the preview lives here rather than in a button.
  const share = useSharePreview();
  const shareable = { ...record, displayTitle: displayTitle(record), secondaryText: secondaryText(record) };
  const [sheetOpen, setSheetOpen] = useState(false);
  const [feedback, setFeedback] = useState<FeedbackInit | null>(null);
  const link = openableLink(record.link);
  const monitor = monitorLink(record);
  const feedbackInit = notificationFeedbackInit(record);
  const busy = marking || deleting;
  useScrollLock(sheetOpen);
  useEscape(sheetOpen, () => setSheetOpen(false));
  const dialog = (
    <MonitorQualityFeedbackDialog open={feedback !== null} init={feedback} onClose={() => setFeedback(null)} />
  );

  if (wide) {
    return (
      <div className="flex flex-wrap items-center justify-between gap-3 border-t border-dashed border-vale-border/30 pt-4">
        <div className="flex flex-wrap items-center gap-2">
          {link ? (
            <Button size="sm" variant="outline" onClick={() => void openExternalUrl(link)}>
              {t('notifications.openSource')}
            </Button>
          ) : null}
          {monitor ? (
            <Link to={monitor} className={buttonClasses('outline', 'sm')}>
              {t('notifications.openMonitor')}
            </Link>
          ) : null}
          <NotificationShareButton notification={shareable} viewerTz={timeZone} />
        </div>
        <div className="flex flex-wrap items-center gap-3">
          {isUnread(record) && onMarkRead ? (
            <Button size="sm" variant="ghost" disabled={busy} onClick={onMarkRead}>
              {marking ? t('common.loading') : t('notifications.markRead')}
            </Button>
          ) : null}
          {feedbackInit ? (
            <Button size="sm" variant="ghost" disabled={deleting} onClick={() => setFeedback(feedbackInit)}>
              {t('feedback.monitorQuality.actionShort')}
            </Button>
          ) : null}
          <Button size="sm" variant="dangerGhost" disabled={busy} onClick={onDelete}>
            {deleting ? t('common.loading') : t('notifications.delete')}
          </Button>
        </div>
        {dialog}
      </div>
    );
  }

  const choose = (action: () => void) => {
    setSheetOpen(false);
    action();
  };
  return (
    <div className="flex items-center gap-2 border-t border-dashed border-vale-border/30 pt-4">
      {monitor ? (
        <Link to={monitor} className={buttonClasses('outline', 'md', 'flex-1')}>
          {t('notifications.openMonitor')}
        </Link>
      ) : (
        <span className="flex-1" />
      )}
      <IconButton
        label={t('a11y.moreActions')}
        icon={<MoreHorizontal size={18} />}
        disabled={busy}
        onClick={() => setSheetOpen(true)}
        className="size-10 border border-vale-border/30"
      />
      {sheetOpen ? (
        <div className="fixed inset-0 z-[60] flex items-end">
          <div aria-hidden="true" className="absolute inset-0 bg-black/40" onClick={() => setSheetOpen(false)} />
          <div
            role="dialog"
            aria-modal="true"
            aria-label={t('notifications.moreActions')}
            className="tex-paper relative w-full rounded-t-xl border-t border-vale-border/30 pb-[env(safe-area-inset-bottom)] shadow-xl"
          >
            <ul className="divide-y divide-vale-border/20 text-sm">
              {link ? (
                <li>
                  <button
                    type="button"
                    className="w-full px-5 py-3.5 text-left"
                    onClick={() => choose(() => void openExternalUrl(link))}
                  >
                    {t('notifications.openSource')}
                  </button>
                </li>
              ) : null}
              <li>
                <button
                  type="button"
                  className="w-full px-5 py-3.5 text-left"
                  onClick={() => choose(() => void share.shareModel(notificationShareModel(shareable, timeZone)))}
                >
                  {t('share.action')}
                </button>
              </li>
              {feedbackInit ? (
                <li>
                  <button
                    type="button"
                    className="w-full px-5 py-3.5 text-left"
                    onClick={() => choose(() => setFeedback(feedbackInit))}
                  >
                    {t('feedback.monitorQuality.actionShort')}
                  </button>
                </li>
              ) : null}
              <li>
                <button
                  type="button"
                  disabled={deleting}
                  className="w-full px-5 py-3.5 text-left text-vale-danger disabled:opacity-50"
                  onClick={() => choose(onDelete)}
                >
                  {t('notifications.delete')}
                </button>
              </li>
              <li>
                <button
                  type="button"
                  className="w-full px-5 py-3.5 text-left text-vale-muted"
                  onClick={() => setSheetOpen(false)}
                >
                  {t('common.cancel')}
                </button>
              </li>
            </ul>
          </div>
        </div>
      ) : null}
      {dialog}
      {share.preview}
    </div>
  );
}

export type NotificationDetailProps = NotificationActionsProps;

/** One notification in full: urgency, audit reason, texts, source and actions. */
export function NotificationDetail(props: NotificationDetailProps) {
  const { record, timeZone } = props;
  const { t } = useTranslation();
  const score = clampedUrgency(record.urgencyScore);
  const level = urgencyLevel(record.urgencyScore);
  const percent = urgencyPercent(record.urgencyScore);
  const when = formatDayAware(record.createdAt, timeZone);
  const reasonKey = record.reasonCode ? `monitors.alerts.reason.${record.reasonCode}` : '';
  const reason = reasonKey && isTranslationKey(reasonKey) ? t(reasonKey) : (record.reasonCode ?? '');
  const second = secondaryText(record);
  const source = sourceLabel(record);
  const link = openableLink(record.link);
  const sourceLine =
    (record.sourceDisplayName ?? '').trim() && (record.authorScreenName ?? '').trim()
      ? `@${(record.authorScreenName ?? '').trim()}`
      : t('notifications.sourceLabel');
  const chip = (
    <>
      <span className="min-w-0 text-right">
        <span className="block truncate text-sm font-medium text-vale-text">{source}</span>
        <span className="block truncate text-xs text-vale-muted">{sourceLine}</span>
      </span>
      <Avatar name={source.replace(/^@/, '')} src={record.sourceAvatarUrl} size="md" />
    </>
  );

  return (
    <article className="flex flex-col gap-4" data-testid="notification-detail" data-notification-id={record.id}>
      <div className="flex items-center gap-3 text-xs text-vale-muted">
        {score !== null && percent ? (
          <span
            role="img"
            title={t('notifications.urgency.scoreTitle', { score: percent })}
            aria-label={t('notifications.urgency.scoreTitle', { score: percent })}
            className="h-1.5 w-16 overflow-hidden rounded-full bg-vale-border/25"
          >
            <span className={cn('block h-full', urgencyColour[level])} style={{ width: percent }} />
          </span>
        ) : null}
        {reason ? (
          <span>
            {t('notifications.auditReason')} · {reason}
          </span>
        ) : null}
        <time className="ml-auto" dateTime={record.createdAt} title={when.absolute || undefined}>
          {when.display}
        </time>
      </div>
      <p className="text-sm text-vale-muted">
        {(record.monitorTitle ?? '').trim() || t('notifications.unnamedMonitor')}
      </p>
      <h2 className="font-serif text-xl font-semibold text-vale-text [overflow-wrap:anywhere]">
        {displayTitle(record)}
      </h2>
      {second ? (
        <p className="whitespace-pre-line text-sm text-vale-text/85 [overflow-wrap:anywhere]">{second}</p>
      ) : null}
      {source ? (
        <div className="flex justify-end">
          {link ? (
            <button
              type="button"
              title={t('notifications.openSource')}
              onClick={() => void openExternalUrl(link)}
              className="flex max-w-full items-center gap-3 rounded-md border border-vale-border/25 px-3 py-2 hover:bg-vale-surface-high/30"
            >
              {chip}
            </button>
          ) : (
            <div className="flex max-w-full items-center gap-3 rounded-md border border-vale-border/25 px-3 py-2">
              {chip}
            </div>
          )}
        </div>
      ) : null}
      {record.feedItemId ? (
        <section className="flex flex-col gap-2">
          <h3 className="text-xs font-medium uppercase tracking-wide text-vale-muted">
            {t('notifications.triggerItem')}
          </h3>
          <EvidenceRow
            feedItemId={record.feedItemId}
            monitorId={record.monitorId}
            showSummary
            alreadyShown={[displayTitle(record), second, source]}
          />
        </section>
      ) : null}
      <NotificationActions {...props} />
    </article>
  );
}
