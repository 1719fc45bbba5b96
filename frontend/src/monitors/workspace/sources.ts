import type { DevelopmentRecord, SourcePreview } from '@/monitorModel';

export interface SourceLine {
  /** Trimmed primary source name; empty when the development has none. */
  primaryName: string;
  shown: Array<{ key: string; name: string; avatarUrl: string | null }>;
  /** Further previews beyond the ones shown. */
  more: number;
}

const SHOWN = 3;

export function sourceLine(
  development: Pick<DevelopmentRecord, 'primarySourceDisplayName' | 'primarySourceAvatarUrl' | 'sourcePreviews'>,
): SourceLine {
  const previews: SourcePreview[] = Array.isArray(development.sourcePreviews) ? development.sourcePreviews : [];
  const primaryName = (development.primarySourceDisplayName || previews[0]?.displayName || '').trim();
  const avatar = development.primarySourceAvatarUrl ?? null;
  const all =
    previews.length > 0
      ? previews.map((p, i) => ({
          key: `${p.sourceId}:${i}`,
          name: p.displayName ?? '',
          avatarUrl: p.avatarUrl ?? null,
        }))
      : primaryName || avatar
        ? [{ key: 'primary', name: primaryName, avatarUrl: avatar }]
        : [];
  const shown = all.slice(0, SHOWN);
  return { primaryName, shown, more: Math.max(0, previews.length - shown.length) };
}
