import { CircleHelp } from 'lucide-react';
import { useTranslation } from '@/i18n';
import { Field, IconButton, TagField, TextArea } from '@/kit';
import type { TopicScope } from '@/monitorModel';
import { cutText, NOTES_MAX_LENGTH, SCOPE_MAX_TAG_LENGTH, SCOPE_MAX_TAGS } from './logic';

export interface TopicScopeEditorProps {
  value: TopicScope;
  onChange: (next: TopicScope) => void;
  readOnly: boolean;
  onHelp: () => void;
}

/** What the monitor follows (focus), what need not stand alone (exclude), and free notes. */
export function TopicScopeEditor({ value, onChange, readOnly, onHelp }: TopicScopeEditorProps) {
  const { t } = useTranslation();
  return (
    <section className="flex flex-col gap-4" aria-disabled={readOnly || undefined} data-editor="scope">
      <div>
        <div className="flex items-center gap-2">
          <h2 className="font-serif text-base font-semibold text-vale-text">{t('monitors.topicScope.title')}</h2>
          <IconButton
            label={t('monitors.settingsHelp.action')}
            icon={<CircleHelp size={14} aria-hidden="true" />}
            onClick={onHelp}
          />
        </div>
        <p className="mt-1 text-sm text-vale-muted">{t('monitors.topicScope.desc')}</p>
      </div>
      <Field label={t('monitors.topicScope.focusLabel')} hint={t('monitors.topicScope.focusHint')}>
        <TagField
          value={value.focus}
          onChange={(focus) => onChange({ ...value, focus })}
          maxItems={SCOPE_MAX_TAGS}
          maxTagLength={SCOPE_MAX_TAG_LENGTH}
          disabled={readOnly}
          placeholder={t('monitors.topicScope.tagsPlaceholder')}
        />
      </Field>
      <Field label={t('monitors.topicScope.excludeLabel')} hint={t('monitors.topicScope.excludeHint')}>
        <TagField
          value={value.exclude}
          onChange={(exclude) => onChange({ ...value, exclude })}
          maxItems={SCOPE_MAX_TAGS}
          maxTagLength={SCOPE_MAX_TAG_LENGTH}
          disabled={readOnly}
          placeholder={t('monitors.topicScope.tagsPlaceholder')}
        />
      </Field>
      <Field label={t('monitors.topicScope.notesLabel')} hint={t('monitors.topicScope.notesHint')}>
        <TextArea
          rows={3}
          value={value.notes}
          maxLength={NOTES_MAX_LENGTH}
          disabled={readOnly}
          onChange={(event) => onChange({ ...value, notes: cutText(event.target.value, NOTES_MAX_LENGTH) })}
        />
      </Field>
    </section>
  );
}
