import type { ReactNode } from 'react';
import { Button } from '@/kit';
import { useTranslation } from '@/i18n';

/** A form's own notice: the failure with the alert role, the success with the status role. */
export function InlineNotice({ error, success }: { error: string | null; success: string | null }) {
  if (error) {
    return (
      <p
        role="alert"
        className="rounded-md border border-vale-danger/40 bg-vale-danger/10 px-3 py-2 text-sm text-vale-danger"
      >
        {error}
      </p>
    );
  }
  if (success) {
    return (
      <p
        role="status"
        className="rounded-md border border-vale-green-text/40 bg-vale-green-text/10 px-3 py-2 text-sm text-vale-green-text"
      >
        {success}
      </p>
    );
  }
  return null;
}

export function SettingsPanel({
  icon,
  title,
  hint,
  children,
  testId,
}: {
  icon: ReactNode;
  title: string;
  hint: string;
  children: ReactNode;
  testId: string;
}) {
  return (
    <section className="terminal-panel flex flex-col" aria-label={title} data-testid={testId}>
      <header className="flex items-center gap-3 border-b border-vale-border/25 px-4 py-3">
        <span
          className="tex-leather flex size-8 shrink-0 items-center justify-center rounded-md text-vale-on-accent"
          aria-hidden="true"
        >
          {icon}
        </span>
        <div className="min-w-0">
          <h2 className="font-serif text-base font-semibold text-vale-text">{title}</h2>
          <p className="text-xs text-vale-muted">{hint}</p>
        </div>
      </header>
      <div className="flex flex-col gap-4 p-4">{children}</div>
    </section>
  );
}

/** The send button of the binding forms: the count-down while it runs, else "send code". */
export function BindSendButton({
  ready,
  sending,
  secondsLeft,
  onSend,
}: {
  ready: boolean;
  sending: boolean;
  secondsLeft: number;
  onSend: () => void;
}) {
  const { t } = useTranslation();
  return (
    <Button
      type="button"
      variant="secondary"
      size="md"
      className="h-10 shrink-0 whitespace-nowrap"
      disabled={!ready || sending || secondsLeft > 0}
      onClick={onSend}
    >
      {secondsLeft > 0 ? t('auth.resendInSeconds', { seconds: secondsLeft }) : t('auth.sendCode')}
    </Button>
  );
}
