import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { desktopBridge, isDesktopShell, openExternalUrl, type DesktopUpdate } from '@/desktop';
import { translate, useTranslation } from '@/i18n';
import { Button, cn, noticeStore } from '@/kit';
import { fetchClientUpdate } from './api';
import { clientUpdateStore } from './clientUpdateStore';
import {
  CHECK_MANUAL,
  CHECK_ON_MOUNT,
  CHECK_ON_VISIBLE,
  checkDue,
  downloadPercent,
  progressView,
  readSnoozeUntil,
  snoozeUntil,
  snoozed,
  trimmedOrNull,
  writeSnoozeUntil,
  type CheckOptions,
  type ClientUpdateInfo,
  type UpdatePhase,
} from './policy';

/**
 * Asks the service whether this build should update and, when it should,
 * downloads, installs and restarts through the shell's updater. Mounted for
 * the life of the page inside the shell; draws nothing in a browser.
 */
export function ClientUpdateDialog() {
  const { t } = useTranslation();
  const titleId = useId();
  const [info, setInfo] = useState<ClientUpdateInfo | null>(null);
  const [phase, setPhaseState] = useState<UpdatePhase>('prompt');
  const [percent, setPercent] = useState<number | null>(null);
  const phaseRef = useRef<UpdatePhase>('prompt');
  const lastCheckAt = useRef(0);
  const inFlight = useRef(false);
  const cancelled = useRef(false);
  const handle = useRef<DesktopUpdate | null>(null);

  const setPhase = useCallback((next: UpdatePhase) => {
    phaseRef.current = next;
    setPhaseState(next);
  }, []);

  const runUpdateCheck = useCallback(
    async (options: CheckOptions) => {
      if (!isDesktopShell() || inFlight.current) return;
      if (phaseRef.current === 'downloading' || phaseRef.current === 'installing') return;
      if (!checkDue(options, lastCheckAt.current, Date.now())) return;
      inFlight.current = true;
      clientUpdateStore.getState().setBusy(true);
      try {
        const device = await desktopBridge.getDesktopDeviceInfo();
        if (!device?.platform || !device.appVersion) return;
        const answer = await fetchClientUpdate(device.platform, device.appVersion);
        lastCheckAt.current = Date.now();
        if (answer.status === 'none' || snoozed(answer, options, Date.now(), readSnoozeUntil())) {
          setInfo(null);
          if (options.notifyIfLatest) noticeStore.getState().success(translate('clientUpdate.upToDate'));
          return;
        }
        setPhase('prompt');
        setPercent(null);
        setInfo(answer);
      } catch {
        if (options.notifyIfLatest) noticeStore.getState().error(translate('clientUpdate.failed'));
      } finally {
        inFlight.current = false;
        clientUpdateStore.getState().setBusy(false);
      }
    },
    [setPhase],
  );

  useEffect(() => {
    // The page start counts as a trigger of its own; it runs after this render, like the others.
    void Promise.resolve().then(() => runUpdateCheck(CHECK_ON_MOUNT));
    const onVisible = () => {
      if (document.visibilityState === 'visible') void runUpdateCheck(CHECK_ON_VISIBLE);
    };
    document.addEventListener('visibilitychange', onVisible);
    // The profile's "Check for updates" raises the nonce.
    const stopNonce = clientUpdateStore.subscribe((state, previous) => {
      if (state.checkNonce !== previous.checkNonce && state.checkNonce !== 0) void runUpdateCheck(CHECK_MANUAL);
    });
    return () => {
      document.removeEventListener('visibilitychange', onVisible);
      stopNonce();
    };
  }, [runUpdateCheck]);

  const later = () => {
    if (!info || info.status !== 'soft') return;
    if (phaseRef.current === 'downloading' || phaseRef.current === 'installing') return;
    writeSnoozeUntil(snoozeUntil(Date.now(), info.softSnoozeHours));
    setInfo(null);
    setPhase('prompt');
  };

  const updateNow = async () => {
    cancelled.current = false;
    setPhase('downloading');
    setPercent(null);
    clientUpdateStore.getState().setBusy(true);
    try {
      const update = await desktopBridge.checkDesktopAppUpdate();
      if (!update) {
        console.error('[client-update] updater check returned no package');
        setPhase('failed');
        noticeStore.getState().error(translate('clientUpdate.failed'));
        return;
      }
      if (cancelled.current) {
        await update.close().catch(() => {});
        setPhase('prompt');
        return;
      }
      handle.current = update;
      let total = 0;
      let downloaded = 0;
      await update.download((event) => {
        if (event.event === 'Started') {
          total = event.data.contentLength ?? 0;
        } else if (event.event === 'Progress') {
          downloaded += event.data.chunkLength;
          const next = downloadPercent(downloaded, total);
          if (next !== null) setPercent(next);
        } else {
          setPercent(100);
        }
      });
      if (cancelled.current) {
        await update.close().catch(() => {});
        setPhase('prompt');
        return;
      }
      setPhase('installing');
      await update.install();
      await desktopBridge.relaunchDesktopApp().catch(() => {});
    } catch (failure) {
      if (cancelled.current) {
        setPhase('prompt');
      } else {
        console.error('[client-update] updater failed', failure);
        setPhase('failed');
        noticeStore.getState().error(translate('clientUpdate.failed'));
      }
    } finally {
      handle.current = null;
      if (!cancelled.current) clientUpdateStore.getState().setBusy(false);
    }
  };

  const cancelDownload = () => {
    cancelled.current = true;
    const running = handle.current;
    handle.current = null;
    if (running) void running.close().catch(() => {});
    setPercent(null);
    setPhase('prompt');
    clientUpdateStore.getState().setBusy(false);
  };

  if (!isDesktopShell() || !info || (info.status !== 'soft' && info.status !== 'force')) return null;

  const force = info.status === 'force';
  const busy = phase === 'downloading' || phase === 'installing';
  const notes = trimmedOrNull(info.releaseNotes);
  const storeUrl = trimmedOrNull(info.storeUrl);
  const progress = progressView(phase, percent);
  const onBackdrop = () => {
    if (!force && (phase === 'prompt' || phase === 'failed')) later();
  };

  return (
    <div className="fixed inset-0 z-[80] flex items-center justify-center p-4" data-testid="client-update-dialog">
      <div className="absolute inset-0 bg-vale-bg/85 backdrop-blur-sm" aria-hidden="true" onClick={onBackdrop} />
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="terminal-panel relative w-full max-w-md rounded-2xl p-6 shadow-2xl"
      >
        <h2 id={titleId} className="font-serif text-lg font-semibold text-vale-text">
          {force ? t('clientUpdate.forceTitle') : t('clientUpdate.softTitle')}
        </h2>
        <p className="mt-2 text-sm text-vale-text">
          {force
            ? t('clientUpdate.forceBody', { version: info.latestVersion })
            : t('clientUpdate.softBody', { version: info.latestVersion })}
        </p>
        {notes ? <p className="mt-3 text-sm whitespace-pre-line text-vale-muted">{notes}</p> : null}
        {progress ? (
          <div className="mt-4" data-testid="client-update-progress">
            <p className="text-xs text-vale-muted">{t(progress.labelKey, { percent: percent ?? 0 })}</p>
            <div className="mt-1.5 h-1.5 overflow-hidden rounded-full bg-vale-border/30">
              <div
                className={cn(
                  'h-full rounded-full bg-vale-accent transition-[width]',
                  progress.pulsing && 'animate-pulse',
                )}
                style={{ width: `${progress.widthPercent}%` }}
              />
            </div>
          </div>
        ) : null}
        {phase === 'failed' ? (
          <p role="alert" className="mt-4 text-sm text-vale-danger">
            {t('clientUpdate.failed')}
          </p>
        ) : null}
        <div className="mt-6 flex flex-wrap justify-end gap-3">
          {phase === 'downloading' && !force ? (
            <Button type="button" variant="outline" size="md" onClick={cancelDownload}>
              {t('clientUpdate.cancelDownload')}
            </Button>
          ) : null}
          {phase === 'prompt' && !force ? (
            <Button type="button" variant="outline" size="md" onClick={later}>
              {t('clientUpdate.later')}
            </Button>
          ) : null}
          {phase === 'failed' && storeUrl ? (
            <Button type="button" variant="outline" size="md" onClick={() => void openExternalUrl(storeUrl)}>
              {t('clientUpdate.openDownloadPage')}
            </Button>
          ) : null}
          {busy ? null : (
            <Button type="button" size="md" onClick={() => void updateNow()}>
              {t('clientUpdate.updateNow')}
            </Button>
          )}
        </div>
      </div>
    </div>
  );
}
