import { Loader2, MessageSquareWarning, Settings } from 'lucide-react';
import { useCallback, useId, useMemo, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { MonitorQualityFeedbackDialog, type FeedbackInit } from '@/feedback';
import { formatRelativeShort, translate, useTranslation } from '@/i18n';
import { Button, cn, focusRing, useMediaQuery } from '@/kit';
import { CreateProgressDialog, MonitorCreateForm, useMonitorCreation } from '@/monitors/creation';
import {
  monitorOverviewPath,
  monitorSettingsPath,
  monitorState,
  TOPIC_MAX_LENGTH,
  type MonitorRecord,
} from '@/monitorModel';
import { OfficialCatalog, type OfficialCatalogVariant } from '@/monitors/official';
import { PagePanel, useViewerTz } from '@/monitors/workspace';
import { rowActivity, rowChip, sourceCount, watchdeskRows } from './rows';
import { useWatchdesk, type WatchdeskState } from './useWatchdesk';

/** From 1024 px the catalogue gets a column of its own; below, it follows the rows. */
function useTwoColumns(): boolean {
  return useMediaQuery('(min-width: 1024px)');
}

function Chip({ monitor }: { monitor: MonitorRecord }) {
  const { t } = useTranslation();
  const chip = rowChip(monitor);
  return (
    <span
      className={cn(
        'inline-flex min-w-9 max-w-full justify-center truncate rounded-sm px-1.5 py-0.5 text-[11px] font-semibold tabular-nums',
        chip.kind === 'official' && 'bg-vale-gold/25 text-vale-text',
        chip.kind === 'fresh' && 'bg-vale-accent/10 text-vale-accent',
        chip.kind === 'sources' && 'bg-vale-surface-high/60 text-vale-muted',
      )}
    >
      {chip.kind === 'official' ? t('monitors.official.badge') : chip.kind === 'fresh' ? `+${chip.count}` : chip.count}
    </span>
  );
}

function MonitorRow({
  monitor,
  busy,
  viewerTz,
  onRemove,
  onFeedback,
}: {
  monitor: MonitorRecord;
  busy: boolean;
  viewerTz: string;
  onRemove: (monitor: MonitorRecord) => void;
  onFeedback: (monitor: MonitorRecord) => void;
}) {
  const { t } = useTranslation();
  const titleId = useId();
  const official = monitor.isOfficial === true;
  const activity = rowActivity(monitor);
  return (
    <li className="flex gap-3 py-3" data-monitor-id={monitor.id} data-state={monitorState(monitor)}>
      <div className="w-[4.5rem] shrink-0 pt-0.5">
        <Chip monitor={monitor} />
      </div>
      <div className="min-w-0 flex-1">
        <div className="flex items-start gap-3">
          <Link
            id={titleId}
            to={monitorOverviewPath(monitor.id)}
            title={monitor.title}
            className={cn('min-w-0 flex-1 truncate text-sm font-medium text-vale-text hover:underline', focusRing)}
          >
            {monitor.title}
          </Link>
          <div className="flex shrink-0 items-center gap-3">
            {monitorState(monitor) === 'creating' ? (
              <span className="inline-flex items-center gap-1.5 text-xs text-vale-muted">
                <Loader2 size={12} aria-hidden="true" className="animate-spin" />
                {t('monitors.baseline.pending')}
              </span>
            ) : null}
            <Link
              to={monitorSettingsPath(monitor.id)}
              aria-label={t('monitors.settings')}
              title={t('monitors.settings')}
              aria-describedby={titleId}
              className={cn('rounded-sm p-1 text-vale-muted hover:text-vale-text', focusRing)}
            >
              <Settings size={14} aria-hidden="true" />
            </Link>
            <button
              type="button"
              aria-label={t('feedback.monitorQuality.actionShort')}
              title={t('feedback.monitorQuality.actionShort')}
              aria-describedby={titleId}
              onClick={() => onFeedback(monitor)}
              className={cn('rounded-sm p-1 text-vale-muted hover:text-vale-text', focusRing)}
            >
              <MessageSquareWarning size={14} aria-hidden="true" />
            </button>
            <Button
              variant="dangerGhost"
              disabled={busy}
              aria-describedby={titleId}
              aria-busy={busy || undefined}
              onClick={() => onRemove(monitor)}
              className="inline-flex items-center gap-1"
            >
              {busy ? <Loader2 size={12} aria-hidden="true" className="animate-spin" /> : null}
              {busy ? t('common.deleting') : official ? t('monitors.official.unsubscribe') : t('common.delete')}
            </Button>
          </div>
        </div>
        <p className="mt-0.5 text-xs text-vale-muted tabular-nums">
          {sourceCount(monitor)} {t('monitors.col.sources')}
          {activity ? ` · ${formatRelativeShort(activity, viewerTz)}` : null}
        </p>
      </div>
    </li>
  );
}

function Catalog({ state, variant }: { state: WatchdeskState['catalog']; variant: OfficialCatalogVariant }) {
  return (
    <OfficialCatalog
      entries={state.shown}
      loading={state.loading}
      inFlightId={state.inFlightId}
      onSubscribe={(id) => void state.subscribeToOfficial(id)}
      onShuffle={state.shuffle}
      canShuffle={state.canShuffle}
      total={state.entries.length}
      variant={variant}
    />
  );
}

/** Where monitors are created, listed, configured and removed, beside the official catalogue. */
export function WatchdeskPage() {
  const { t } = useTranslation();
  const viewerTz = useViewerTz();
  const twoColumns = useTwoColumns();
  const navigate = useNavigate();
  const { monitors, loading, error, inFlightId, catalog, remove, setError, reloadSilently } = useWatchdesk();
  const [topic, setTopic] = useState('');
  const [feedback, setFeedback] = useState<FeedbackInit | null>(null);
  const creation = useMonitorCreation({
    done: (id) => {
      reloadSilently();
      void navigate(monitorOverviewPath(id));
    },
    failed: reloadSilently,
  });
  const { start } = creation;
  const submit = useCallback(() => {
    const trimmed = topic.trim();
    if (trimmed === '') {
      setError(translate('monitors.topicRequired'));
      return;
    }
    // The service would refuse it with a message of its own; said here, with the limit, nothing is sent.
    if (trimmed.length > TOPIC_MAX_LENGTH) {
      setError(translate('monitors.topicTooLong', { max: TOPIC_MAX_LENGTH, count: trimmed.length }));
      return;
    }
    setError(null);
    // The field keeps the text until the service takes it, so a refused topic is corrected, not retyped;
    // what was typed meanwhile stays.
    start(trimmed, () => setTopic((current) => (current.trim() === trimmed ? '' : current)));
  }, [topic, setError, start]);
  const rows = useMemo(() => (monitors ? watchdeskRows(monitors) : []), [monitors]);
  const withCatalog = catalog.loading || catalog.entries.length > 0;

  let listBody;
  if (loading && monitors === undefined) {
    listBody = <p className="py-6 text-sm text-vale-muted">{t('common.loading')}</p>;
  } else if (rows.length === 0) {
    listBody = <p className="py-6 text-sm text-vale-muted">{t('monitors.emptyManage')}</p>;
  } else {
    listBody = (
      <ul className="flex flex-col divide-y divide-vale-border/20">
        {rows.map((monitor) => (
          <MonitorRow
            key={monitor.id}
            monitor={monitor}
            busy={inFlightId === monitor.id}
            viewerTz={viewerTz}
            onRemove={(row) => void remove(row)}
            onFeedback={(row) =>
              setFeedback({
                monitorId: row.id,
                subjectType: 'monitor_overall',
                sourceSurface: 'monitor_overall',
                recentHours: 2160,
              })
            }
          />
        ))}
      </ul>
    );
  }

  return (
    <div
      data-area="watchdesk"
      className={cn(
        'mx-auto flex w-full flex-col gap-3 px-4 py-4 md:px-6 md:py-6 lg:h-full',
        withCatalog ? 'max-w-6xl' : 'max-w-3xl',
      )}
    >
      <CreateProgressDialog state={creation.state} onDismiss={creation.dismiss} onLeaveEarly={creation.leaveEarly} />
      <MonitorQualityFeedbackDialog open={feedback !== null} init={feedback} onClose={() => setFeedback(null)} />
      {error ? (
        <p role="alert" className="self-start rounded-sm bg-vale-danger/10 px-2 py-1 text-xs text-vale-danger">
          {error}
        </p>
      ) : null}
      <div
        className={cn(
          'grid grid-cols-1 gap-5 lg:min-h-0 lg:flex-1',
          withCatalog && 'lg:grid-cols-[minmax(0,1fr)_21rem]',
        )}
      >
        <PagePanel title={t('monitors.manage')} className="min-h-0 rounded-md shadow-sm lg:min-h-0">
          <p className="text-sm text-vale-muted">{t('monitors.manageDesc')}</p>
          <MonitorCreateForm
            value={topic}
            onChange={setTopic}
            onSubmit={submit}
            running={creation.state.running}
            maxLength={TOPIC_MAX_LENGTH}
            inputId="monitor-manage-topic"
            look="flat"
            className="mt-3"
          />
          <div className="mt-3 min-h-0 flex-1 lg:overflow-y-auto" data-testid="watchdesk-list">
            {listBody}
            {withCatalog && !twoColumns ? (
              <div className="mt-6 border-t border-vale-border/20 pt-4">
                <Catalog state={catalog} variant="inline" />
              </div>
            ) : null}
          </div>
        </PagePanel>
        {withCatalog && twoColumns ? (
          <div className="terminal-panel flex min-h-0 flex-col rounded-md px-4 py-4">
            <Catalog state={catalog} variant="rail" />
          </div>
        ) : null}
      </div>
    </div>
  );
}
