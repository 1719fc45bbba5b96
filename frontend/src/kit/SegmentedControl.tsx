import type { ReactNode } from 'react';
import { focusRing } from './Button';
import { cn } from './cn';

export interface SegmentOption<V extends string = string> {
  value: V;
  /** A text, or a text with a small mark beside it (an unsaved-changes dot). */
  label: ReactNode;
}

export interface SegmentedControlProps<V extends string = string> {
  options: SegmentOption<V>[];
  value: V;
  onChange: (value: V) => void;
  size?: 'sm' | 'md';
  /** `tabs`: text buttons over a rule; `panel`: joined buttons in one box. */
  look?: 'tabs' | 'panel';
  'aria-label'?: string;
  className?: string;
}

export function SegmentedControl<V extends string = string>({
  options,
  value,
  onChange,
  size = 'sm',
  look = 'tabs',
  className,
  'aria-label': ariaLabel,
}: SegmentedControlProps<V>) {
  if (look === 'tabs') {
    return (
      <div role="group" aria-label={ariaLabel} className={cn('flex gap-6 border-b border-vale-border/20', className)}>
        {options.map((option) => {
          const active = option.value === value;
          return (
            <button
              key={option.value}
              type="button"
              aria-pressed={active}
              onClick={() => onChange(option.value)}
              className={cn(
                'relative -mb-px rounded-sm pt-1 pb-2 transition-colors',
                size === 'md' ? 'text-[15px]' : 'text-sm',
                active ? 'font-medium text-vale-text' : 'text-vale-muted hover:text-vale-text',
                focusRing,
              )}
            >
              {option.label}
              {active ? (
                <span aria-hidden="true" className="tex-leather absolute inset-x-0 bottom-0 h-1 rounded-t-sm" />
              ) : null}
            </button>
          );
        })}
      </div>
    );
  }
  return (
    <div
      role="group"
      aria-label={ariaLabel}
      className={cn('tex-paper inline-flex rounded-md border border-vale-border/40 p-0.5', className)}
    >
      {options.map((option) => {
        const active = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            aria-pressed={active}
            onClick={() => onChange(option.value)}
            className={cn(
              'rounded-[0.3rem] transition-colors',
              size === 'md' ? 'min-h-9 px-4 text-sm' : 'px-3 py-1 text-xs',
              active
                ? 'tex-leather font-semibold text-vale-on-accent shadow-sm'
                : 'text-vale-muted hover:text-vale-text',
              focusRing,
            )}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
