import { cn } from '@/kit';
import type { SpineIntensity } from '@/monitorModel';

export interface TopicSpineProps {
  title: string;
  intensity: SpineIntensity;
  size?: 'sm' | 'md';
  className?: string;
}

/** The glyph's character: the title's first character with white space removed, 线 without one. */
export function spineCharacter(title: string | null | undefined): string {
  const first = Array.from((title ?? '').replace(/\s+/g, ''))[0];
  return first ?? '线';
}

/** A small book spine: leather head, cloth body, the title's first character. */
export function TopicSpine({ title, intensity, size = 'sm', className }: TopicSpineProps) {
  const lit = intensity === 'storm' || intensity === 'rain';
  return (
    <span
      aria-hidden="true"
      data-intensity={intensity}
      className={cn(
        'relative inline-flex shrink-0 flex-col overflow-hidden rounded-[3px] border border-black/25 shadow-sm',
        size === 'sm' ? 'h-9 w-6' : 'h-12 w-8',
        className,
      )}
    >
      <span className="tex-leather block h-[38%] w-full border-b border-black/25" />
      <span
        className={cn(
          'tex-spine flex w-full flex-1 items-start justify-center pt-0.5 font-serif font-semibold text-vale-text',
          size === 'sm' ? 'text-[11px]' : 'text-sm',
        )}
      >
        {spineCharacter(title)}
      </span>
      {lit ? (
        <span
          className={cn(
            'absolute top-0.5 right-0.5 rounded-full bg-amber-100 shadow-[0_0_4px_rgb(255_220_150)]',
            size === 'sm' ? 'size-1.5' : 'size-2',
          )}
        />
      ) : null}
    </span>
  );
}
