import { CircleHelp } from 'lucide-react';
import { useId } from 'react';
import { useTranslation } from '@/i18n';
import { Button, IconButton, TextArea } from '@/kit';
import type { JudgeSettings } from '@/monitorModel';
import { CRITERIA_MAX_LENGTH, cutText } from './logic';

export interface JudgeEditorProps {
  value: JudgeSettings;
  /** Shown while the monitor's own prompt is empty. */
  defaultPrompt: string;
  onChange: (next: JudgeSettings) => void;
  readOnly: boolean;
  resetting: boolean;
  onReset: () => void;
  onHelp: () => void;
}

/**
 * The judgment prompt. An empty prompt shows the create-time default in its
 * place, so the first keystroke turns the default into the user's own prompt,
 * and clearing the area brings the default back with an empty prompt.
 */
export function JudgeEditor({
  value,
  defaultPrompt,
  onChange,
  readOnly,
  resetting,
  onReset,
  onHelp,
}: JudgeEditorProps) {
  const { t } = useTranslation();
  const areaId = useId();
  const hintId = useId();
  const shown = value.criteriaPrompt !== '' ? value.criteriaPrompt : defaultPrompt;
  return (
    <section className="flex flex-col gap-4" aria-disabled={readOnly || undefined} data-editor="match">
      <div className="flex flex-wrap items-start gap-3">
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2">
            <h2 className="font-serif text-base font-semibold text-vale-text">{t('monitors.judge.title')}</h2>
            <IconButton
              label={t('monitors.settingsHelp.action')}
              icon={<CircleHelp size={14} aria-hidden="true" />}
              onClick={onHelp}
            />
          </div>
          <p className="mt-1 text-sm text-vale-muted">{t('monitors.judge.desc')}</p>
        </div>
        <Button variant="outline" onClick={onReset} disabled={resetting || readOnly}>
          {resetting ? t('common.loading') : t('monitors.judge.resetCriteriaPrompt')}
        </Button>
      </div>
      <div className="flex flex-col gap-1.5">
        <label htmlFor={areaId} className="text-sm font-medium text-vale-text">
          {t('monitors.judge.criteriaPrompt')}
        </label>
        <TextArea
          id={areaId}
          aria-describedby={hintId}
          value={shown}
          maxLength={CRITERIA_MAX_LENGTH}
          placeholder={t('monitors.judge.criteriaPromptPlaceholder')}
          disabled={readOnly}
          onChange={(event) => onChange({ ...value, criteriaPrompt: cutText(event.target.value, CRITERIA_MAX_LENGTH) })}
          className="min-h-[220px] resize-y"
          rows={10}
        />
        <p id={hintId} className="text-xs text-vale-muted">
          {t('monitors.judge.criteriaPromptHint')}
        </p>
      </div>
    </section>
  );
}
