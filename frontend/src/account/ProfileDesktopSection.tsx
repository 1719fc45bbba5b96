import { Monitor } from 'lucide-react';
import { useEffect, useId, useState, type ReactNode } from 'react';
import { desktopBridge, hasCapability, isDesktopShell } from '@/desktop';
import { paletteStore, useWideViewport, useWorkspaceLayout, workspaceLayoutStore } from '@/layout';
import { useTranslation } from '@/i18n';
import { Button, Switch } from '@/kit';
import { clientUpdateStore, useClientUpdate } from '@/update';
import { SettingsPanel } from './profileControls';
import { QuietHoursSettings } from './QuietHoursSettings';
import { useAutostartMutation } from './desktopQueries';

function Row({
  title,
  hint,
  titleId,
  children,
}: {
  title: string;
  hint: string;
  titleId: string;
  children: ReactNode;
}) {
  return (
    <div className="flex items-center justify-between gap-4">
      <div className="min-w-0">
        <p id={titleId} className="text-sm font-medium text-vale-text">
          {title}
        </p>
        <p className="text-xs text-vale-muted">{hint}</p>
      </div>
      {children}
    </div>
  );
}

function AutostartRow() {
  const { t } = useTranslation();
  const titleId = useId();
  const [enabled, setEnabled] = useState(true);
  const [loading, setLoading] = useState(true);
  const autostart = useAutostartMutation();
  const saving = autostart.isPending;
  const failed = autostart.isError;

  // Not a query: the preference is the shell's, read once from this machine
  // with no service behind it, and kept or refused by the shell alone.
  useEffect(() => {
    let live = true;
    desktopBridge
      .getDesktopAutostartPreference()
      .catch(() => true)
      .then((stored) => {
        if (!live) return;
        setEnabled(stored);
        setLoading(false);
      });
    return () => {
      live = false;
    };
  }, []);

  // The switch moves at once and goes back if the shell does not keep the change.
  function change(next: boolean) {
    const previous = enabled;
    setEnabled(next);
    autostart.mutate(next, { onError: () => setEnabled(previous) });
  }

  const hint = failed
    ? `${t('profile.desktopAutostartHint')} ${t('profile.desktopAutostartFailed')}`
    : t('profile.desktopAutostartHint');
  return (
    <Row title={t('profile.desktopAutostart')} hint={hint} titleId={titleId}>
      <Switch checked={enabled} onChange={change} disabled={loading || saving} aria-labelledby={titleId} />
    </Row>
  );
}

export function ProfileDesktopSection() {
  const { t } = useTranslation();
  const restoreId = useId();
  const updateId = useId();
  const wide = useWideViewport();
  const restoreOnLaunch = useWorkspaceLayout((state) => state.restoreOnLaunch);
  const checking = useClientUpdate((state) => state.busy);
  const inShell = isDesktopShell();
  return (
    <SettingsPanel
      icon={<Monitor className="size-4" />}
      title={t('profile.desktopSection')}
      hint={t('profile.desktopHint')}
      testId="profile-desktop"
    >
      <Row title={t('workspace.restoreLayout')} hint={t('workspace.restoreLayoutHint')} titleId={restoreId}>
        <Switch
          checked={restoreOnLaunch}
          onChange={(next) => workspaceLayoutStore.getState().setRestoreOnLaunch(next)}
          aria-labelledby={restoreId}
        />
      </Row>
      {inShell && hasCapability('autostart') ? <AutostartRow /> : null}
      {/* Only the shell posts system notifications to hold back; a browser tab has no quiet hours. */}
      {inShell ? <QuietHoursSettings /> : null}
      {inShell ? (
        <Row title={t('profile.desktopCheckUpdate')} hint={t('profile.desktopCheckUpdateHint')} titleId={updateId}>
          <Button
            type="button"
            variant="outline"
            size="sm"
            disabled={checking}
            onClick={() => clientUpdateStore.getState().requestManualCheck()}
          >
            {checking ? t('clientUpdate.checking') : t('profile.desktopCheckUpdate')}
          </Button>
        </Row>
      ) : null}
      {wide ? (
        <Row title={t('workspace.openCommandPalette')} hint="Ctrl+K / ⌘K" titleId={`${restoreId}-palette`}>
          <Button type="button" variant="outline" size="sm" onClick={() => paletteStore.getState().openPalette()}>
            {t('workspace.cmd.palette')}
          </Button>
        </Row>
      ) : null}
    </SettingsPanel>
  );
}
