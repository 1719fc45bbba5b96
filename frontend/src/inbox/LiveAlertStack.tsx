import { useEffect } from 'react';
import { Bell, X } from 'lucide-react';
import { Button, IconButton, cn } from '@/kit';
import { useTranslation } from '@/i18n';
import { liveAlertStore, type LiveAlert } from './liveAlertStore';
import { openNotification } from './openNotification';

export function severityBorder(severity: string): string {
  if (severity === 'high' || severity === 'critical') return 'border-vale-danger';
  if (severity === 'low') return 'border-vale-border';
  return 'border-vale-accent';
}

function AlertCard({ alert }: { alert: LiveAlert }) {
  const { t } = useTranslation();
  const dismiss = () => liveAlertStore.getState().dismiss(alert.id);
  const showBody = alert.body !== '' && alert.body !== alert.title && alert.body !== alert.monitorTitle;
  return (
    <div
      role="status"
      aria-live="polite"
      data-notification-id={alert.notificationId}
      className={cn(
        'terminal-panel pointer-events-auto w-full border-l-4 border px-3 py-2.5 text-sm text-vale-text shadow-lg md:w-80',
        severityBorder(alert.severity),
      )}
    >
      <div className="flex items-start gap-2">
        <Bell aria-hidden="true" size={16} className="mt-0.5 shrink-0 text-vale-accent" />
        <div className="min-w-0 flex-1 [overflow-wrap:anywhere]">
          <p className="text-xs text-vale-muted">
            {t('notifications.alert.badge')}
            {alert.monitorTitle ? ` · ${alert.monitorTitle}` : ''}
          </p>
          <h2 className="mt-0.5 font-semibold">{alert.title}</h2>
          {showBody ? <p className="mt-1 line-clamp-3 text-xs text-vale-muted">{alert.body}</p> : null}
          <div className="mt-2 flex gap-2">
            <Button
              size="xs"
              variant="accent"
              className="h-auto"
              onClick={() => {
                dismiss();
                openNotification(alert.notificationId);
              }}
            >
              {t('notifications.alert.view')}
            </Button>
            <Button size="xs" variant="ghost" onClick={dismiss}>
              {t('notifications.alert.dismiss')}
            </Button>
          </div>
        </div>
        <IconButton label={t('notifications.alert.dismiss')} icon={<X size={14} />} onClick={dismiss} />
      </div>
    </div>
  );
}

/**
 * The in-app alert cards, newest on top; each leaves by itself when it expires.
 * They sit at the bottom (right on a wide window, above the tab bar on a narrow
 * one): the top of every screen holds its heading, clock, counts and filters,
 * which a card there hid for its whole life, while what lies under the bottom
 * is list rows that scroll out from under it.
 */
export function LiveAlertStack() {
  const { t } = useTranslation();
  const alerts = liveAlertStore((state) => state.alerts);

  useEffect(() => {
    if (alerts.length === 0) return;
    const now = Date.now();
    const timers = alerts.map((alert) =>
      setTimeout(() => liveAlertStore.getState().dismiss(alert.id), Math.max(0, alert.expiresAt - now)),
    );
    return () => timers.forEach(clearTimeout);
  }, [alerts]);

  return (
    <section
      aria-label={t('notifications.alert.regionLabel')}
      data-testid="live-alert-stack"
      className="pointer-events-none fixed inset-x-4 bottom-[calc(3.5rem+env(safe-area-inset-bottom)+0.5rem)] z-[65] flex flex-col gap-2 md:inset-x-auto md:right-4 md:bottom-4"
    >
      {alerts.map((alert) => (
        <AlertCard key={alert.id} alert={alert} />
      ))}
    </section>
  );
}
