import { Loader2 } from 'lucide-react';
import type { FormEvent } from 'react';
import { useTranslation } from '@/i18n';
import { Button, cn, TextInput } from '@/kit';

export interface MonitorCreateFormProps {
  value: string;
  onChange: (value: string) => void;
  onSubmit: () => void;
  running: boolean;
  inputId?: string;
  /** "flat" sits inside a page panel without a frame of its own. */
  look?: 'flat' | 'card';
  className?: string;
}

/** One sentence in, one monitor out: the topic field and its submit button. */
export function MonitorCreateForm({
  value,
  onChange,
  onSubmit,
  running,
  inputId,
  look = 'card',
  className,
}: MonitorCreateFormProps) {
  const { t } = useTranslation();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!running) onSubmit();
  };
  return (
    <form
      onSubmit={submit}
      className={cn(
        'flex flex-col gap-2 sm:flex-row sm:items-center',
        look === 'card' && 'rounded-md border border-vale-border/40 bg-vale-surface/60 p-3',
        className,
      )}
    >
      <TextInput
        id={inputId}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        placeholder={t('monitors.createPlaceholder')}
        aria-label={t('monitors.createPlaceholder')}
        autoComplete="off"
        className="min-w-0 flex-1"
      />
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
