import { useEffect, useMemo, useState } from 'react';
import { Link, Outlet, useLocation, useNavigate, useParams } from 'react-router-dom';
import { ApiError } from '@/api';
import { SegmentedControl, Select, cn, focusRing } from '@/kit';
import { translate, useTranslation, type TranslationKey } from '@/i18n';
import {
  decisionsPath,
  developmentsPath,
  evidencePath,
  getMonitor,
  isBaselineCatchingUp,
  monitorKeys,
  monitorOverviewPath,
  type MonitorRecord,
} from '@/monitorModel';
import { useQuery } from '@/query';
import { MonitorIntelContext, type DecisionFilterBar, type MonitorIntelValue } from './context';
import { rememberMonitorId } from './frameLink';
import { useViewerTz, useWideLayout } from './hooks';
import { errorText } from './MonitorWorkspaceLayout';
import { MonitorHeaderActions } from './headerActions';
import { PagePanel } from './PagePanel';
import { availableIntelTabs, intelTabOf, type IntelTab } from './tabs';

export const MONITOR_REFRESH_MS = 15_000;
const TAB_WINDOW_HOURS = '2160';

const TAB_LABELS: Record<IntelTab, TranslationKey> = {
  developments: 'monitors.developments.tab',
  decisions: 'monitors.gateDecisions.tab',
  evidence: 'monitors.evidenceLibrary',
};

function tabPath(tab: IntelTab, id: string): string {
  if (tab === 'decisions') return decisionsPath(id);
  if (tab === 'evidence') return evidencePath(id);
  return developmentsPath(id);
}

/** The not-ready text every tab shows instead of its list. */
export function notReadyKey(monitor: MonitorRecord | undefined): TranslationKey | null {
  if (!monitor) return 'common.loading';
  if (monitor.createStatus === 'failed') return 'monitors.createFailed';
  if (monitor.createStatus === 'processing') return 'monitors.baseline.pending';
  return null;
}

export function MonitorIntelLayout({ tabs = availableIntelTabs }: { tabs?: readonly IntelTab[] }) {
  const { id = '' } = useParams();
  const { t } = useTranslation();
  const location = useLocation();
  const navigate = useNavigate();
  const viewerTz = useViewerTz();
  const wide = useWideLayout();
  const [filterBar, setDecisionFilterBar] = useState<DecisionFilterBar | null>(null);
  const tab = intelTabOf(location.pathname);

  // The record belongs to the id it was loaded for; one for another id is never shown.
  // While the baseline catches up it is read again now and then; those reads fail silently.
  const query = useQuery({
    queryKey: monitorKeys.detail(id),
    queryFn: () => getMonitor(id),
    enabled: !!id,
    refetchInterval: (current) =>
      isBaselineCatchingUp(current.state.data?.baselineStatus) ? MONITOR_REFRESH_MS : false,
  });
  const monitor = query.data;
  const loadError = query.error;
  const current = {
    error:
      loadError && !monitor
        ? // The service answers 404 for a monitor that does not exist or is not the user's.
          loadError instanceof ApiError && loadError.status === 404
          ? translate('monitors.invalidId')
          : errorText(loadError)
        : '',
  };

  useEffect(() => {
    if (id) rememberMonitorId(id);
  }, [id, tab]);

  const value = useMemo<MonitorIntelValue>(
    () => ({
      id,
      monitor,
      intelligenceReady: !!monitor && monitor.createStatus !== 'processing' && monitor.createStatus !== 'failed',
      viewerTz,
      recentHours: TAB_WINDOW_HOURS,
      setDecisionFilterBar,
    }),
    [id, monitor, viewerTz],
  );

  if (!id) {
    return <p className="p-6 text-sm text-vale-danger">{t('monitors.invalidId')}</p>;
  }

  const title = monitor ? monitor.title : current.error ? '—' : t('common.loading');
  const description = monitor?.description?.trim() ?? '';
  const shownTabs = tabs.includes(tab) ? tabs : [...tabs, tab];

  return (
    <MonitorIntelContext.Provider value={value}>
      <div className="flex flex-1 flex-col md:min-h-0">
        {current.error ? (
          <p role="alert" className="px-6 pt-3 text-sm text-vale-danger">
            {current.error}
          </p>
        ) : null}
        <PagePanel
          title={title}
          className="flex-1 md:min-h-0"
          headerRight={<MonitorHeaderActions id={id} monitor={monitor} />}
        >
          <div className="flex flex-wrap items-end gap-x-4 gap-y-2">
            <Link
              to={monitorOverviewPath(id)}
              className={cn('mb-2 shrink-0 rounded-sm text-sm text-vale-muted hover:text-vale-text', focusRing)}
            >
              {'← '}
              {t('common.back')}
            </Link>
            <SegmentedControl<IntelTab>
              size="md"
              aria-label={t('monitors.intelSubnav')}
              className={cn(wide ? '' : 'w-full [&>button]:flex-1')}
              options={shownTabs.map((value) => ({ value, label: t(TAB_LABELS[value]) }))}
              value={tab}
              onChange={(next) => navigate(tabPath(next, id))}
            />
            {filterBar ? (
              <div className="mb-1 ml-auto w-36">
                <Select
                  aria-label={t('monitors.gateDecisions.filterLabel')}
                  value={filterBar.value}
                  onChange={(event) => filterBar.onChange(event.target.value)}
                  options={[
                    { value: 'all', label: t('monitors.gateDecisions.filterAll') },
                    { value: 'wake', label: t('monitors.gateDecisions.filterWake') },
                    { value: 'drop', label: t('monitors.gateDecisions.filterDrop') },
                  ]}
                />
              </div>
            ) : null}
          </div>
          {monitor ? (
            <p className="mt-2 text-xs text-vale-muted">
              {monitor.createStatus === 'processing'
                ? t('monitors.baseline.pending')
                : `${t('monitors.col.sources')} · ${monitor.sourceIds?.length ?? 0}`}
            </p>
          ) : null}
          {description ? <p className="mt-1 text-sm text-vale-text/80">{description}</p> : null}
          {/* A monitor that could not be loaded leaves its error alone: no tab waits under it. */}
          {current.error ? null : (
            <div className="mt-3 flex flex-1 flex-col md:min-h-0">
              <Outlet />
            </div>
          )}
        </PagePanel>
      </div>
    </MonitorIntelContext.Provider>
  );
}
