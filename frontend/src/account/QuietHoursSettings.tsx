import { useEffect, useId, useState } from 'react';
import { resolveTimeZone, useTranslation, type TranslationKey } from '@/i18n';
import { Button, cn, focusRing, Switch, TextInput } from '@/kit';
import {
  QuietHoursRefused,
  WEEK_ORDER,
  loadQuietHours,
  sameQuietHours,
  useQuietHours,
  validateQuietHours,
  type QuietHours,
  type Weekday,
} from '@/quiet';
import { useSession } from '@/session';
import { InlineNotice } from './profileControls';
import { useSaveQuietHoursMutation } from './desktopQueries';

const DAY_KEYS: Record<Weekday, TranslationKey> = {
  0: 'quiet.day.sun',
  1: 'quiet.day.mon',
  2: 'quiet.day.tue',
  3: 'quiet.day.wed',
  4: 'quiet.day.thu',
  5: 'quiet.day.fri',
  6: 'quiet.day.sat',
};

/**
 * The quiet-hours row of the desktop section (shell only): the settings are
 * edited here and kept once saved, so a half-set span never takes effect.
 */
export function QuietHoursSettings() {
  const { t } = useTranslation();
  const titleId = useId();
  const startId = useId();
  const endId = useId();
  const stored = useQuietHours((state) => state.settings);
  const loaded = useQuietHours((state) => state.loaded);
  const zone = resolveTimeZone(useSession((state) => state.user?.timeZone));
  // What the user changed and has not saved; until then the stored value shows.
  const [edits, setEdits] = useState<QuietHours | null>(null);
  const draft = edits ?? stored;
  const quietSave = useSaveQuietHoursMutation();
  const saving = quietSave.isPending;
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState<string | null>(null);

  // Not a query: quiet hours live in the shell's store, and the notification
  // runtime reads the same store outside any screen.
  useEffect(() => {
    void loadQuietHours();
  }, []);
  const edit = (change: Partial<QuietHours>) => {
    setEdits({ ...draft, ...change });
    setError(null);
    setSaved(null);
  };
  const toggleDay = (day: Weekday) =>
    edit({ days: draft.days.includes(day) ? draft.days.filter((d) => d !== day) : [...draft.days, day] });

  const dirty = !sameQuietHours(draft, stored);

  function save() {
    const refusal = validateQuietHours(draft);
    if (refusal) {
      setError(t(refusal));
      return;
    }
    setError(null);
    quietSave.mutate(draft, {
      onSuccess: () => {
        setEdits(null);
        setSaved(t('quiet.saved'));
      },
      onError: (failure) => setError(failure instanceof QuietHoursRefused ? t(failure.key) : t('quiet.saveFailed')),
    });
  }

  return (
    <div className="flex flex-col gap-3" data-testid="quiet-hours">
      <div className="flex items-center justify-between gap-4">
        <div className="min-w-0">
          <p id={titleId} className="text-sm font-medium text-vale-text">
            {t('quiet.title')}
          </p>
          <p className="text-xs text-vale-muted">{t('quiet.hint', { zone })}</p>
        </div>
        <Switch
          checked={draft.enabled}
          onChange={(enabled) => edit({ enabled })}
          disabled={!loaded || saving}
          aria-labelledby={titleId}
        />
      </div>
      <div className={cn('flex flex-wrap items-end gap-3', !draft.enabled && 'opacity-60')}>
        <label htmlFor={startId} className="flex flex-col gap-1 text-xs text-vale-muted">
          {t('quiet.start')}
          <TextInput
            id={startId}
            type="time"
            className="w-32"
            value={draft.start}
            disabled={!loaded || saving}
            onChange={(event) => edit({ start: event.target.value })}
          />
        </label>
        <label htmlFor={endId} className="flex flex-col gap-1 text-xs text-vale-muted">
          {t('quiet.end')}
          <TextInput
            id={endId}
            type="time"
            className="w-32"
            value={draft.end}
            disabled={!loaded || saving}
            onChange={(event) => edit({ end: event.target.value })}
          />
        </label>
        <div role="group" aria-label={t('quiet.days')} className="flex flex-wrap gap-1">
          {WEEK_ORDER.map((day) => (
            <button
              key={day}
              type="button"
              aria-pressed={draft.days.includes(day)}
              disabled={!loaded || saving}
              onClick={() => toggleDay(day)}
              className={cn(
                'rounded-full border px-2.5 py-1 text-xs',
                draft.days.includes(day)
                  ? 'tex-leather border-transparent text-vale-on-accent'
                  : 'border-vale-border/30 text-vale-muted hover:text-vale-text',
                focusRing,
              )}
            >
              {t(DAY_KEYS[day])}
            </button>
          ))}
        </div>
        <Button type="button" size="sm" disabled={!loaded || saving || !dirty} onClick={save}>
          {saving ? t('profile.saving') : t('quiet.save')}
        </Button>
      </div>
      <InlineNotice error={error} success={saved} />
    </div>
  );
}
