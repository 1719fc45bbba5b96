import { cn, focusRing } from '@/kit';
import { useTranslation } from '@/i18n';
import type { DevelopmentSort } from '@/monitorModel';

export function SortToggle({ value, onChange }: { value: DevelopmentSort; onChange: (mode: DevelopmentSort) => void }) {
  const { t } = useTranslation();
  const options: Array<[DevelopmentSort, string]> = [
    ['timeline', t('monitors.developmentSortTimeline')],
    ['updated', t('monitors.developmentSortUpdated')],
  ];
  return (
    <div className="flex items-center gap-3 text-xs">
      {options.map(([mode, label]) => (
        <button
          key={mode}
          type="button"
          aria-pressed={value === mode}
          onClick={() => onChange(mode)}
          className={cn(
            'rounded-sm underline-offset-4',
            value === mode
              ? 'font-semibold text-vale-text underline decoration-2'
              : 'text-vale-muted hover:text-vale-text',
            focusRing,
          )}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
