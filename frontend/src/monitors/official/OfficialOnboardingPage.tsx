import { useEffect, useRef, useState } from 'react';
import { Navigate, useNavigate } from 'react-router-dom';
import { Check, Loader2 } from 'lucide-react';
import { useTranslation } from '@/i18n';
import { Button, cn, focusRing, noticeStore, TransientNotice } from '@/kit';
import type { OfficialMonitorEntry } from '@/monitorModel';
import { QueryProvider, useMutation } from '@/query';
import { useSession } from '@/session';
import { requestNotificationPermission, skipOnboarding, subscribeEach } from './actions';
import { useOfficialCatalogue } from './catalogue';
import {
  canShuffle,
  initialSelection,
  OFFICIAL_WINDOW_SIZE,
  officialWindow,
  selectedInOrder,
  toggleSelection,
} from './selection';
import { paths } from '@/paths';

const LEAVE_PATH = paths.monitors;
const HOME_PATH = paths.home;
const NO_ENTRIES: OfficialMonitorEntry[] = [];

/**
 * The one-time picker of official monitors for a new user without monitors,
 * drawn over the whole window outside the frame.
 */
export function OfficialOnboardingPage() {
  const token = useSession((s) => s.token);
  if (!token) return <Navigate to="/login" replace />;
  // The picker stands outside the frame, so it holds its own answers; another
  // account's session starts it afresh with none of them.
  return (
    <QueryProvider key={token}>
      <OnboardingPicker />
    </QueryProvider>
  );
}

function OnboardingPicker() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const catalogue = useOfficialCatalogue();
  // The entries and the choice are taken from the first answer only, so that
  // nothing the user picked is reset under them.
  const [entries, setEntries] = useState<OfficialMonitorEntry[] | null>(null);
  const [offset, setOffset] = useState(0);
  const [selected, setSelected] = useState<Set<string>>(() => new Set());
  // The picker's two ways on: the chosen subscriptions, or the skip; one at a time.
  const subscriptions = useMutation({ mutationFn: subscribeEach });
  const skip = useMutation({ mutationFn: skipOnboarding });
  const busy = subscriptions.isPending || skip.isPending;
  const busyRef = useRef(false);
  const mounted = useRef(true);
  const answer = catalogue.data?.entries;
  if (entries === null && answer && answer.length > 0) {
    setEntries(answer);
    setSelected(initialSelection(answer));
  }
  // With nothing to choose from (a failed load counts as an empty one) the
  // picker has no purpose; the user goes on to the monitors without a message.
  const nothingToChoose = entries === null && answer?.length === 0;

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (nothingToChoose) void navigate(LEAVE_PATH, { replace: true });
  }, [nothingToChoose, navigate]);

  const loading = entries === null;
  const list = entries ?? NO_ENTRIES;
  const shown = officialWindow(list, offset);
  const count = selected.size;

  function startBusy(): boolean {
    if (busyRef.current) return false;
    busyRef.current = true;
    return true;
  }

  function endBusy() {
    busyRef.current = false;
  }

  async function onContinue() {
    const ids = selectedInOrder(list, selected);
    if (ids.length === 0 || !startBusy()) return;
    const { succeeded, lastError } = await subscriptions.mutateAsync(ids);
    if (!mounted.current) return;
    if (succeeded.length === 0) {
      noticeStore.getState().error(lastError || t('monitors.official.subscribeFailed'));
      endBusy();
      return;
    }
    requestNotificationPermission();
    endBusy();
    void navigate(HOME_PATH, { replace: true });
  }

  async function onSkip() {
    if (!startBusy()) return;
    await skip.mutateAsync();
    endBusy();
    if (mounted.current) void navigate(LEAVE_PATH, { replace: true });
  }

  return (
    <div className="tex-linen flex h-dvh flex-col text-vale-text">
      <main className="mx-auto flex min-h-0 w-full max-w-xl flex-1 flex-col px-5 pt-8 md:pt-12">
        <header className="shrink-0">
          <h1 className="font-serif text-3xl font-semibold tracking-wide">{t('monitors.official.onboardingTitle')}</h1>
          <p className="mt-2 font-serif text-base text-vale-muted">{t('monitors.official.onboardingSubtitle')}</p>
        </header>
        {loading ? (
          <div className="flex flex-1 items-center justify-center" role="status" aria-busy="true">
            <Loader2 className="h-7 w-7 animate-spin text-vale-muted" aria-hidden="true" />
            <span className="sr-only">{t('common.loading')}</span>
          </div>
        ) : (
          <div className="mt-6 min-h-0 flex-1 overflow-y-auto pb-3">
            <ul className="flex flex-col gap-1.5" aria-label={t('monitors.official.onboardingTitle')}>
              {shown.map((entry) => {
                const on = selected.has(entry.id);
                return (
                  <li key={entry.id}>
                    <button
                      type="button"
                      aria-pressed={on}
                      onClick={() => setSelected((prev) => toggleSelection(prev, entry.id))}
                      className={cn(
                        'flex w-full items-center gap-3 rounded-md border px-4 py-2.5 text-left transition',
                        focusRing,
                        on
                          ? 'border-vale-accent/45 bg-vale-surface shadow-sm'
                          : 'border-vale-border/25 bg-vale-surface/50 hover:bg-vale-surface/80',
                      )}
                    >
                      <span
                        aria-hidden="true"
                        className={cn(
                          'flex h-5 w-5 shrink-0 items-center justify-center rounded-full border transition',
                          on ? 'tex-leather border-transparent text-vale-on-accent' : 'border-vale-border/55',
                        )}
                      >
                        {on ? <Check className="h-3.5 w-3.5" strokeWidth={3} /> : null}
                      </span>
                      <span
                        className={cn(
                          'min-w-0 flex-1 truncate text-[15px]',
                          on ? 'font-semibold text-vale-text' : 'text-vale-muted',
                        )}
                        title={entry.title}
                      >
                        {entry.title}
                      </span>
                    </button>
                  </li>
                );
              })}
            </ul>
            {canShuffle(list.length) ? (
              <div className="mt-3 flex justify-center">
                <Button
                  variant="link"
                  className="text-xs tracking-[0.2em] text-vale-muted"
                  onClick={() => setOffset((prev) => prev + OFFICIAL_WINDOW_SIZE)}
                >
                  {t('monitors.official.onboardingShuffle')}
                </Button>
              </div>
            ) : null}
          </div>
        )}
        <footer className="shrink-0 border-t border-vale-border/25 pt-4 pb-6">
          <div className="mb-3 flex items-center justify-between text-sm">
            <span className="text-vale-muted" aria-live="polite">
              {t('monitors.official.onboardingSelected', { count })}
            </span>
            <Button
              variant="link"
              className="text-sm font-medium text-vale-muted hover:text-vale-text"
              disabled={busy}
              onClick={() => void onSkip()}
            >
              {t('monitors.official.onboardingSkip')}
            </Button>
          </div>
          <Button
            variant="primary"
            size="lg"
            className="w-full"
            disabled={busy || count === 0}
            aria-busy={busy}
            onClick={() => void onContinue()}
          >
            {busy ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : null}
            {t('monitors.official.onboardingContinue')}
          </Button>
        </footer>
      </main>
      <TransientNotice />
    </div>
  );
}
