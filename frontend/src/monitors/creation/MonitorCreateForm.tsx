import { Loader2 } from 'lucide-react';
import { useId, type FormEvent } from 'react';
import { useTranslation } from '@/i18n';
import { Button, cn, TextInput } from '@/kit';

export interface MonitorCreateFormProps {
  value: string;
  onChange: (value: string) => void;
  onSubmit: () => void;
  running: boolean;
  /** The longest topic the service takes; near it the field says how much is left. */
  maxLength?: number;
  inputId?: string;
  /** "flat" sits inside a page panel without a frame of its own. */
  look?: 'flat' | 'card';
  className?: string;
}

/** How close to the limit the field starts to say how much is left. */
const TOPIC_HINT_FROM = 50;

/** One sentence in, one monitor out: the topic field and its submit button. */
export function MonitorCreateForm({
  value,
  onChange,
  onSubmit,
  running,
  maxLength,
  inputId,
  look = 'card',
  className,
}: MonitorCreateFormProps) {
  const { t } = useTranslation();
  const hintId = useId();
  const left = maxLength === undefined ? null : maxLength - value.trim().length;
  // Shown only near the limit, so that the usual short topic carries no counter.
  const hint = left === null || left > TOPIC_HINT_FROM ? null : left;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!running) onSubmit();
  };
  return (
    <form
      onSubmit={submit}
      className={cn(
        'flex flex-col gap-2 sm:flex-row sm:items-start',
        look === 'card' && 'rounded-md border border-vale-border/40 bg-vale-surface/60 p-3',
        className,
      )}
    >
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <TextInput
          id={inputId}
          value={value}
          onChange={(event) => onChange(event.target.value)}
          placeholder={t('monitors.createPlaceholder')}
          aria-label={t('monitors.createPlaceholder')}
          aria-describedby={hint === null ? undefined : hintId}
          aria-invalid={hint !== null && hint < 0 ? true : undefined}
          autoComplete="off"
          className="w-full"
        />
        {hint === null ? null : (
          <p
            id={hintId}
            data-testid="topic-length-hint"
            className={cn('text-xs', hint < 0 ? 'text-vale-danger' : 'text-vale-muted')}
          >
            {hint < 0
              ? t('monitors.topicCharsOver', { count: -hint, max: maxLength ?? 0 })
              : t('monitors.topicCharsLeft', { count: hint })}
          </p>
        )}
      </div>
      <Button
        type="submit"
        variant="primary"
        size="md"
        disabled={running}
        className="inline-flex shrink-0 items-center justify-center gap-1.5"
      >
        {running ? <Loader2 size={14} aria-hidden="true" className="animate-spin" /> : null}
        {running ? t('monitors.creating') : t('monitors.create')}
      </Button>
    </form>
  );
}
