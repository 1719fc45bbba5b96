import type { ButtonHTMLAttributes, ReactNode, Ref } from 'react';
import { focusRing } from './Button';
import { cn } from './cn';

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'> {
  /** Accessible label, also shown as the tooltip. */
  label: string;
  icon: ReactNode;
  ref?: Ref<HTMLButtonElement>;
}

export function IconButton({ label, icon, className, type = 'button', title, ref, ...rest }: IconButtonProps) {
  return (
    <button
      ref={ref}
      type={type}
      aria-label={label}
      title={title ?? label}
      className={cn(
        'inline-flex aspect-square shrink-0 items-center justify-center rounded-md p-1 text-vale-muted transition-colors hover:text-vale-text disabled:cursor-not-allowed disabled:opacity-45',
        focusRing,
        className,
      )}
      {...rest}
    >
      {icon}
    </button>
  );
}
