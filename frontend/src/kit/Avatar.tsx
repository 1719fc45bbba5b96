import { useState } from 'react';
import { useTranslation } from '@/i18n';
import { cn } from './cn';

export type AvatarSize = 'xs' | 'sm' | 'md' | 'lg';

export interface AvatarProps {
  name?: string | null;
  /** Picture address; the initial shows when it is empty or fails to load. */
  src?: string | null;
  size?: AvatarSize;
  className?: string;
}

const sizeClasses: Record<AvatarSize, string> = {
  xs: 'size-4 text-[9px]',
  sm: 'size-8 text-[11px]',
  md: 'size-10 text-[14px]',
  lg: 'size-12 text-[16px]',
};

const BASE_CLASSES =
  'inline-flex shrink-0 items-center justify-center overflow-hidden rounded-full bg-vale-surface-high font-serif leading-none font-semibold text-vale-text ring-1 ring-vale-border/20 select-none';

// Lists show an avatar per row with the same few sizes and extra classes, so
// each merge is made once rather than for every row on every render.
const mergedClasses = new Map<string, string>();
function avatarClasses(size: AvatarSize, className: string | undefined): string {
  const key = `${size}|${className ?? ''}`;
  let merged = mergedClasses.get(key);
  if (merged === undefined) {
    merged = cn(BASE_CLASSES, sizeClasses[size], className);
    mergedClasses.set(key, merged);
  }
  return merged;
}

/** First character of the trimmed name (a to z upper-cased, anything else as it is), or "?". */
export function avatarInitial(name: string | null | undefined): string {
  const first = Array.from((name ?? '').trim())[0];
  if (first === undefined) return '?';
  return /^[a-z]$/.test(first) ? first.toUpperCase() : first;
}

export function Avatar({ name, src, size = 'md', className }: AvatarProps) {
  const { t } = useTranslation();
  // Remembering which address failed lets a new address try again.
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  const label = name?.trim() ? name : t('sources.unnamed');
  const showPicture = !!src && src !== failedSrc;
  return (
    <span role="img" aria-label={label} title={label} className={avatarClasses(size, className)}>
      {showPicture ? (
        <img src={src} alt="" loading="lazy" onError={() => setFailedSrc(src)} className="size-full object-cover" />
      ) : (
        <span aria-hidden="true">{avatarInitial(name)}</span>
      )}
    </span>
  );
}
