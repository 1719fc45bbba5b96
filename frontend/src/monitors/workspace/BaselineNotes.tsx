import { Info } from 'lucide-react';
import type { TranslationKey } from '@/i18n';
import { useTranslation } from '@/i18n';

export function baselineEmptyState(baselineStatus: string | null | undefined): {
  title: TranslationKey;
  hint: TranslationKey;
} {
  switch (baselineStatus) {
    case 'pending':
      return { title: 'monitors.baseline.pending', hint: 'monitors.baseline.catchingUp' };
    case 'empty':
      return { title: 'monitors.baseline.empty', hint: 'monitors.baseline.emptyHint' };
    case 'limited':
      return { title: 'monitors.baseline.limited', hint: 'monitors.baseline.limitedHint' };
    default:
      return { title: 'monitors.developments.empty', hint: 'monitors.developments.emptyHint' };
  }
}

/** The small status line shown while the baseline is still catching up. */
export function CatchingUpNote({ brief = false }: { brief?: boolean }) {
  const { t } = useTranslation();
  return (
    <p role="status" className="mb-3 flex items-start gap-1.5 text-xs text-vale-warn">
      <Info size={13} aria-hidden="true" className="mt-0.5 shrink-0" />
      <span>{t(brief ? 'monitors.briefCatchingUp' : 'monitors.baseline.catchingUp')}</span>
    </p>
  );
}
