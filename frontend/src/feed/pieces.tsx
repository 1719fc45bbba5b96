import { Languages, Loader2 } from 'lucide-react';
import { Button, IconButton, cn, focusRing } from '@/kit';
import { useTranslation } from '@/i18n';
import { contentRoleKey } from './model';
import { openReader } from './readerStore';
import type { FeedItemTranslationView } from './useFeedItemTranslation';

export function ContentRoleBadge({ role }: { role: string | null | undefined }) {
  const { t } = useTranslation();
  const key = contentRoleKey(role);
  if (!key) return null;
  return (
    <span className="shrink-0 rounded-sm border border-vale-border/40 px-1 py-px text-[10px] leading-tight text-vale-muted">
      {t(key)}
    </span>
  );
}

export interface FeedItemLinkProps {
  feedItemId: string | null | undefined;
  monitorId?: string | null;
  children: React.ReactNode;
  disabled?: boolean;
  className?: string;
}

/** Opens the reader on the item; plain text when there is nothing to open. */
export function FeedItemLink({ feedItemId, monitorId, children, disabled, className }: FeedItemLinkProps) {
  if (disabled || !feedItemId) return <span className={className}>{children}</span>;
  return (
    <button
      type="button"
      onClick={() => openReader(feedItemId, monitorId)}
      className={cn('rounded-sm text-left break-words hover:text-vale-accent hover:underline', focusRing, className)}
    >
      {children}
    </button>
  );
}

export function TranslateIconToggle({ translation }: { translation: FeedItemTranslationView }) {
  const { t } = useTranslation();
  return (
    <IconButton
      label={t(translation.labelKey)}
      disabled={translation.translating}
      aria-pressed={translation.showTranslation}
      onClick={translation.toggle}
      className={translation.showTranslation ? 'text-vale-accent' : undefined}
      icon={
        translation.translating ? (
          <Loader2 size={15} className="animate-spin" aria-hidden="true" />
        ) : (
          <Languages size={15} aria-hidden="true" />
        )
      }
    />
  );
}

export function TranslateTextToggle({
  translation,
  className,
}: {
  translation: FeedItemTranslationView;
  className?: string;
}) {
  const { t } = useTranslation();
  const label = t(translation.labelKey);
  return (
    <Button
      variant="ghost"
      size="sm"
      className={className}
      title={label}
      aria-label={label}
      disabled={translation.translating}
      onClick={translation.toggle}
    >
      <span className="inline-flex items-center gap-1.5">
        {translation.translating ? <Loader2 size={13} className="animate-spin" aria-hidden="true" /> : null}
        {label}
      </span>
    </Button>
  );
}
