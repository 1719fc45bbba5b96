import { X } from 'lucide-react';
import { useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from '@/i18n';
import { cn } from './cn';

export interface TagFieldProps {
  value: string[];
  onChange: (next: string[]) => void;
  maxItems?: number;
  maxTagLength?: number;
  disabled?: boolean;
  placeholder?: string;
  'aria-label'?: string;
  id?: string;
  className?: string;
}

/**
 * The tag a typed text becomes: trimmed and cut to `maxLength` characters
 * (whole characters, so an emoji or a rare CJK ideograph is never split), or
 * null when nothing is left.
 */
export function normaliseTag(text: string, maxLength: number): string | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  const chars = Array.from(trimmed);
  return chars.length > maxLength ? chars.slice(0, maxLength).join('').trimEnd() : trimmed;
}

export function TagField({
  value,
  onChange,
  maxItems = 12,
  maxTagLength = 200,
  disabled = false,
  placeholder,
  id,
  className,
  'aria-label': ariaLabel,
}: TagFieldProps) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState('');
  const inputRef = useRef<HTMLInputElement>(null);
  const full = value.length >= maxItems;

  const commit = () => {
    if (disabled || full) return;
    const tag = normaliseTag(draft, maxTagLength);
    if (tag === null) return;
    const lower = tag.toLowerCase();
    if (!value.some((existing) => existing.toLowerCase() === lower)) onChange([...value, tag]);
    setDraft('');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === 'Enter' || event.key === ',') {
      event.preventDefault();
      commit();
    } else if (event.key === 'Backspace' && draft === '' && value.length > 0 && !disabled) {
      event.preventDefault();
      onChange(value.slice(0, -1));
    }
  };

  return (
    <div
      className={cn(
        'flex min-h-10 w-full cursor-text flex-wrap items-center gap-1.5 rounded-md border border-vale-border/35 bg-vale-surface px-2 py-1.5 text-sm transition-colors focus-within:border-vale-accent/45 focus-within:ring-1 focus-within:ring-vale-accent/30',
        disabled && 'cursor-not-allowed opacity-55',
        className,
      )}
      onClick={() => inputRef.current?.focus()}
    >
      {value.map((tag, index) => (
        <span
          key={`${tag}-${index}`}
          className="inline-flex max-w-full items-center gap-1 rounded border border-vale-border/25 bg-vale-surface-high/40 py-0.5 pr-1 pl-2 text-xs text-vale-text"
        >
          <span className="truncate">{tag}</span>
          {disabled ? null : (
            <button
              type="button"
              aria-label={t('a11y.removeTag', { item: tag })}
              title={t('a11y.removeTag', { item: tag })}
              onClick={(event) => {
                event.stopPropagation();
                onChange(value.filter((_, i) => i !== index));
                inputRef.current?.focus();
              }}
              className="rounded-sm p-0.5 text-vale-muted outline-none hover:text-vale-danger focus-visible:ring-2 focus-visible:ring-vale-gold/50"
            >
              <X aria-hidden="true" size={12} />
            </button>
          )}
        </span>
      ))}
      <input
        ref={inputRef}
        id={id}
        type="text"
        value={draft}
        disabled={disabled || full}
        placeholder={value.length === 0 ? placeholder : undefined}
        aria-label={ariaLabel}
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={onKeyDown}
        onBlur={() => {
          if (draft.trim()) commit();
        }}
        className="min-w-24 flex-1 bg-transparent py-0.5 text-sm text-vale-text outline-none placeholder:text-vale-muted disabled:cursor-not-allowed"
      />
    </div>
  );
}
