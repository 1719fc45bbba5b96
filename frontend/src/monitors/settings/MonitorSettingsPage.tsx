import { useCallback, useEffect, useId, useState, type ReactNode } from 'react';
import { useNavigate, useParams, useSearchParams } from 'react-router-dom';
import { isDesktopShell } from '@/desktop';
import { useTranslation, type TranslationKey } from '@/i18n';
import { MonitorQualityFeedbackDialog, type FeedbackInit } from '@/feedback';
import { Button, cn, SegmentedControl, Switch, useMediaQuery } from '@/kit';
import { monitorOverviewPath, type MonitorRecord } from '@/monitorModel';
import { PagePanel } from '@/monitors/workspace';
import { alwaysAlertsFor, loadQuietHours, useQuietHours } from '@/quiet';
import { JudgeEditor } from './JudgeEditor';
import { footerStatus, tabFromQuery, type SettingsTab } from './logic';
import { SettingsHelpDialog } from './SettingsHelpDialog';
import { TopicScopeEditor } from './TopicScopeEditor';
import { useAlwaysAlertMutation, useMonitorSettings, type MonitorSettingsState } from './useMonitorSettings';

function SwitchRow({
  title,
  hint,
  checked,
  disabled,
  onChange,
  note,
}: {
  title: TranslationKey;
  hint: TranslationKey;
  /** A failure, after the hint. */
  note?: TranslationKey | null;
  checked: boolean;
  disabled: boolean;
  onChange: (value: boolean) => void;
}) {
  const { t } = useTranslation();
  const titleId = useId();
  const hintId = useId();
  return (
    <div className="flex items-start gap-4 px-4 py-3">
      <div className="min-w-0 flex-1">
        <p id={titleId} className="text-sm font-medium text-vale-text">
          {t(title)}
        </p>
        <p id={hintId} className="mt-0.5 text-xs text-vale-muted">
          {t(hint)}
          {note ? <span className="text-vale-danger"> {t(note)}</span> : null}
        </p>
      </div>
      <Switch checked={checked} disabled={disabled} onChange={onChange} aria-labelledby={titleId} className="mt-0.5" />
    </div>
  );
}

function AlertSwitches({ monitor, settings }: { monitor: MonitorRecord; settings: MonitorSettingsState }) {
  const official = monitor.isOfficial === true;
  const push = official
    ? monitor.subscriptionPushOnDevelopmentUpdate === true
    : monitor.pushOnDevelopmentUpdate === true;
  return (
    <div
      className="divide-y divide-vale-border/20 rounded-md border border-vale-border/30 bg-vale-surface/50"
      data-testid="alert-switches"
    >
      {official ? (
        <SwitchRow
          title="monitors.official.mute"
          hint="monitors.official.muteHint"
          checked={monitor.subscriptionMuted === true}
          disabled={settings.toggling}
          onChange={(value) => void settings.setMuted(value)}
        />
      ) : null}
      <SwitchRow
        title="monitors.pushOnUpdate.label"
        hint="monitors.pushOnUpdate.hint"
        checked={push}
        disabled={settings.toggling}
        onChange={(value) => void settings.setPushOnUpdate(value)}
      />
      {isDesktopShell() ? <AlwaysAlertRow monitorId={monitor.id} /> : null}
    </div>
  );
}

/** Lets this monitor's alerts through this machine's quiet hours; kept by the shell, so shell only. */
function AlwaysAlertRow({ monitorId }: { monitorId: string }) {
  const on = useQuietHours((state) => alwaysAlertsFor(state).includes(monitorId));
  const loaded = useQuietHours((state) => state.loaded);
  const alwaysAlert = useAlwaysAlertMutation(monitorId);
  // Not a query: see `loadQuietHours`; the store is shared with the notification runtime.
  useEffect(() => {
    void loadQuietHours();
  }, []);
  return (
    <SwitchRow
      title="monitors.alwaysAlert.label"
      hint="monitors.alwaysAlert.hint"
      note={alwaysAlert.isError ? 'monitors.alwaysAlert.failed' : null}
      checked={on}
      disabled={!loaded || alwaysAlert.isPending}
      onChange={(value) => alwaysAlert.mutate(value)}
    />
  );
}

function TabLabel({ text, dirty }: { text: string; dirty: boolean }) {
  return (
    <span className="inline-flex items-center gap-1.5">
      {text}
      {dirty ? <span aria-hidden="true" data-dirty-mark className="size-1.5 rounded-full bg-vale-accent" /> : null}
    </span>
  );
}

/** The settings of one monitor: alert switches, topic scope and judgment criteria. */
export function MonitorSettingsPage() {
  const { id = '' } = useParams();
  const { t } = useTranslation();
  if (id.trim() === '') {
    return <p className="p-6 text-sm text-vale-danger">{t('monitors.invalidId')}</p>;
  }
  return <SettingsForMonitor key={id} id={id} />;
}

function SettingsForMonitor({ id }: { id: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const tab = tabFromQuery(params.get('tab'));
  const settings = useMonitorSettings(id);
  const { monitor, loading, saving, toggling, error } = settings;
  const [help, setHelp] = useState<{ open: boolean; section: SettingsTab }>({ open: false, section: 'scope' });
  const [feedback, setFeedback] = useState<FeedbackInit | null>(null);
  const wideFooter = useMediaQuery('(min-width: 640px)');
  const openFeedback = () =>
    setFeedback({
      monitorId: id,
      subjectType: 'monitor_overall',
      sourceSurface: 'monitor_settings',
      recentHours: 2160,
    });
  const official = monitor?.isOfficial === true;
  const changed = settings.scopeDirty || settings.judgeDirty;

  const chooseTab = useCallback(
    (next: SettingsTab) => {
      setParams(
        (current) => {
          const updated = new URLSearchParams(current);
          if (next === 'scope') updated.delete('tab');
          else updated.set('tab', next);
          return updated;
        },
        { replace: true },
      );
    },
    [setParams],
  );

  const openHelp = (section: SettingsTab) => setHelp({ open: true, section });
  const toOverview = () => void navigate(monitorOverviewPath(id));
  const save = async () => {
    if (await settings.save()) void navigate(monitorOverviewPath(id));
  };

  let body: ReactNode;
  if (loading) {
    body = <p className="py-6 text-sm text-vale-muted">{t('common.loading')}</p>;
  } else if (!monitor) {
    // Without a loaded record the editors would start empty, and saving them would
    // overwrite what the service holds; only a successful load opens them.
    body = (
      <div className="py-4">
        <Button variant="outline" onClick={settings.retry}>
          {t('workspace.retry')}
        </Button>
      </div>
    );
  } else {
    body = (
      <>
        <SegmentedControl<SettingsTab>
          aria-label={t('monitors.settings')}
          value={tab}
          onChange={chooseTab}
          options={[
            { value: 'scope', label: <TabLabel text={t('monitors.settingsTab.scope')} dirty={settings.scopeDirty} /> },
            { value: 'match', label: <TabLabel text={t('monitors.settingsTab.match')} dirty={settings.judgeDirty} /> },
          ]}
        />
        <div className="mt-4">
          {tab === 'scope' ? (
            <TopicScopeEditor
              value={settings.scope}
              onChange={settings.setScope}
              readOnly={official}
              onHelp={() => openHelp('scope')}
            />
          ) : (
            <JudgeEditor
              value={settings.judge}
              defaultPrompt={typeof monitor.criteriaPromptDefault === 'string' ? monitor.criteriaPromptDefault : ''}
              onChange={settings.setJudge}
              readOnly={official}
              resetting={settings.resetting}
              onReset={() => void settings.resetCriteria()}
              onHelp={() => openHelp('match')}
            />
          )}
        </div>
      </>
    );
  }

  return (
    <div data-area="monitor-settings" className="mx-auto flex w-full max-w-3xl flex-col px-4 py-4 md:px-6 md:py-6">
      <PagePanel title={monitor?.title || t('monitors.settings')} className="rounded-md shadow-sm">
        <div className="flex items-start gap-3">
          <p className="min-w-0 flex-1 text-sm text-vale-muted">
            {t(official ? 'monitors.official.readonlyHint' : 'monitors.settingsDesc')}
          </p>
          <Button variant="ghost" onClick={() => openHelp(tab)}>
            {t('monitors.settingsHelp.action')}
          </Button>
        </div>
        {monitor && official ? (
          <div className="mt-3 flex items-center gap-2 rounded-sm border border-vale-warn/40 bg-vale-warn/10 px-3 py-2 text-xs text-vale-text">
            <span className="rounded-sm bg-vale-gold/25 px-1.5 py-0.5 font-semibold">
              {t('monitors.official.badge')}
            </span>
            {t('monitors.official.readonlyHint')}
          </div>
        ) : null}
        {monitor ? (
          <div className="mt-4">
            <AlertSwitches monitor={monitor} settings={settings} />
          </div>
        ) : null}
        {error ? (
          <p role="alert" className="mt-4 text-sm text-vale-danger">
            {error}
          </p>
        ) : null}
        <div className="mt-4">{body}</div>
        {monitor && !loading ? (
          <footer className="mt-6 flex flex-wrap items-center gap-3 border-t border-vale-border/30 pt-4">
            <p
              className={cn('min-w-0 flex-1 text-xs', changed && !official ? 'text-vale-accent' : 'text-vale-muted')}
              data-testid="settings-status"
            >
              {footerStatus(official, settings.scopeDirty, settings.judgeDirty)}
            </p>
            <div className="flex items-center gap-2">
              {wideFooter ? (
                <Button variant="outline" size="md" onClick={openFeedback}>
                  {t('feedback.monitorQuality.actionReportMonitor')}
                </Button>
              ) : null}
              <Button variant="outline" size="md" onClick={toOverview} disabled={saving || toggling}>
                {t(official ? 'common.back' : 'common.cancel')}
              </Button>
              {official ? null : (
                <Button variant="primary" size="md" onClick={() => void save()} disabled={saving || !changed}>
                  {saving ? t('profile.saving') : t('common.save')}
                </Button>
              )}
            </div>
            {wideFooter ? null : (
              <Button variant="link" size="xs" className="w-full text-left text-xs" onClick={openFeedback}>
                {t('feedback.monitorQuality.actionReportMonitor')}
              </Button>
            )}
          </footer>
        ) : null}
      </PagePanel>
      <MonitorQualityFeedbackDialog open={feedback !== null} init={feedback} onClose={() => setFeedback(null)} />
      <SettingsHelpDialog
        open={help.open}
        section={help.section}
        onClose={() => setHelp((h) => ({ ...h, open: false }))}
      />
    </div>
  );
}
