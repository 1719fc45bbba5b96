import type { ReactNode } from 'react';
import { Button } from '@/kit';
import { useTranslation } from '@/i18n';

export type ListStatus = 'initialLoading' | 'empty' | 'refreshing' | 'ready';

export interface ListStatusPanelProps {
  status: ListStatus;
  emptyTitle: string;
  /** With a message, the panel shows it in the danger colour with a "Retry" button in place of the empty state. */
  error?: string | null;
  onRetry?: () => void;
  children?: ReactNode;
}

/** The loading, empty and refreshing states around a list. */
export function ListStatusPanel({ status, emptyTitle, error, onRetry, children }: ListStatusPanelProps) {
  const { t } = useTranslation();
  if (status === 'initialLoading') {
    return <p className="px-4 py-8 text-center text-sm text-vale-muted">{t('common.loading')}</p>;
  }
  if (status === 'empty') {
    if (error && onRetry) {
      return (
        <div className="flex flex-col items-center gap-3 px-4 py-8 text-center" role="alert">
          <p className="text-sm text-vale-danger">{error}</p>
          <Button size="sm" variant="outline" onClick={onRetry}>
            {t('workspace.retry')}
          </Button>
        </div>
      );
    }
    return <p className="px-4 py-8 text-center text-sm text-vale-muted">{emptyTitle}</p>;
  }
  return (
    <div className="relative" aria-busy={status === 'refreshing'}>
      {status === 'refreshing' ? (
        <div aria-hidden="true" className="absolute inset-x-0 top-0 h-0.5 overflow-hidden bg-vale-accent/15">
          <div className="h-full w-1/3 animate-pulse bg-vale-accent" />
        </div>
      ) : null}
      {error ? <p className="px-3 pt-2 text-xs text-vale-danger">{error}</p> : null}
      {children}
    </div>
  );
}
