import type { ButtonHTMLAttributes, Ref } from 'react';
import { cn } from './cn';

export type ButtonVariant =
  'primary' | 'secondary' | 'outline' | 'outlineSoft' | 'accent' | 'ghost' | 'link' | 'dangerGhost';
export type ButtonSize = 'xs' | 'sm' | 'md' | 'lg';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  ref?: Ref<HTMLButtonElement>;
}

export const focusRing =
  'outline-none focus-visible:ring-2 focus-visible:ring-vale-gold/50 focus-visible:ring-offset-2 focus-visible:ring-offset-vale-bg';

const variantClasses: Record<ButtonVariant, string> = {
  primary:
    'tex-leather rounded-md font-semibold text-vale-on-accent shadow-sm hover:brightness-110 disabled:opacity-40 disabled:hover:brightness-100',
  secondary:
    'rounded-md border border-dashed border-vale-border/50 bg-vale-surface/80 text-vale-text hover:bg-vale-surface disabled:opacity-50',
  outline:
    'rounded-md border border-vale-border/40 font-medium text-vale-text hover:bg-vale-surface-high/30 disabled:opacity-50',
  outlineSoft:
    'rounded-md border border-vale-border/30 text-xs text-vale-muted hover:border-vale-border/45 hover:text-vale-text disabled:opacity-50',
  accent:
    'tex-leather-dark h-9 rounded-md text-xs font-semibold text-vale-gold hover:brightness-125 disabled:opacity-50',
  ghost:
    'rounded-md border border-vale-border/20 text-xs font-semibold text-vale-text hover:bg-vale-surface-high/30 disabled:opacity-50',
  link: 'font-semibold text-vale-accent underline-offset-2 hover:underline disabled:opacity-50',
  dangerGhost: 'text-xs text-vale-muted underline-offset-2 hover:text-vale-danger hover:underline disabled:opacity-50',
};

const sizeClasses: Record<ButtonSize, string> = {
  xs: 'px-3 py-1.5 text-xs',
  sm: 'px-3 py-1.5 text-xs',
  md: 'px-4 py-2 text-sm',
  lg: 'px-5 py-2.5 text-sm',
};

/** Class names of a button look, for links and other elements drawn as buttons. */
export function buttonClasses(variant: ButtonVariant = 'outline', size: ButtonSize = 'sm', className?: string) {
  const boxed = variant !== 'link' && variant !== 'dangerGhost';
  return cn(
    'inline-flex items-center justify-center gap-1.5 whitespace-nowrap transition disabled:cursor-not-allowed',
    focusRing,
    boxed && sizeClasses[size],
    variantClasses[variant],
    className,
  );
}

export function Button({ variant = 'outline', size = 'sm', type = 'button', className, ref, ...rest }: ButtonProps) {
  return <button ref={ref} type={type} className={buttonClasses(variant, size, className)} {...rest} />;
}
