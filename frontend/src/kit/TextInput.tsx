import type { InputHTMLAttributes, Ref, TextareaHTMLAttributes } from 'react';
import { cn } from './cn';

export const fieldBoxClasses =
  'w-full rounded-md border border-vale-border/35 bg-vale-surface text-sm text-vale-text placeholder:text-vale-muted outline-none transition-colors focus:border-vale-accent/60 focus:ring-1 focus:ring-vale-accent/30 disabled:cursor-not-allowed disabled:opacity-55';

export interface TextInputProps extends InputHTMLAttributes<HTMLInputElement> {
  /** Tabular figures in extra-small text, for codes and numbers. */
  mono?: boolean;
  ref?: Ref<HTMLInputElement>;
}

export function TextInput({ mono = false, className, type = 'text', ref, ...rest }: TextInputProps) {
  return (
    <input
      ref={ref}
      type={type}
      className={cn(fieldBoxClasses, 'h-10 px-3', mono && 'font-mono text-xs tabular-nums', className)}
      {...rest}
    />
  );
}

export interface TextAreaProps extends TextareaHTMLAttributes<HTMLTextAreaElement> {
  ref?: Ref<HTMLTextAreaElement>;
}

export function TextArea({ className, rows = 4, ref, ...rest }: TextAreaProps) {
  return <textarea ref={ref} rows={rows} className={cn(fieldBoxClasses, 'px-3 py-2', className)} {...rest} />;
}
