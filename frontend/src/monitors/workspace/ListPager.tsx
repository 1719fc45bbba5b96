import { Button } from '@/kit';
import { useTranslation } from '@/i18n';

export interface ListPagerProps {
  page: number;
  totalPages: number;
  loading: boolean;
  onPrev: () => void;
  onNext: () => void;
}

export function ListPager({ page, totalPages, loading, onPrev, onNext }: ListPagerProps) {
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
