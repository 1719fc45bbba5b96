import { Button } from './Button';
import { useTranslation } from '@/i18n';

export interface PagerProps {
  page: number;
  totalPages: number;
  loading: boolean;
  onPrev: () => void;
  onNext: () => void;
}

/** Previous / page of total / Next under a list; hidden while everything fits on one page. */
export function Pager({ page, totalPages, loading, onPrev, onNext }: PagerProps) {
  const { t } = useTranslation();
  if (totalPages <= 1) return null;
  return (
    <nav className="flex items-center justify-center gap-3 py-3 text-sm text-vale-muted">
      <Button size="sm" onClick={onPrev} disabled={page <= 1 || loading}>
        {t('common.prevPage')}
      </Button>
      <span className="tabular-nums" aria-live="polite">
        {t('common.pageOf', { page, total: totalPages })}
      </span>
      <Button size="sm" onClick={onNext} disabled={page >= totalPages || loading}>
        {t('common.nextPage')}
      </Button>
    </nav>
  );
}
