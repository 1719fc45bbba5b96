import { cloneElement, isValidElement, useId, type ReactElement, type ReactNode } from 'react';
import { cn } from './cn';

type ControlProps = { id?: string; 'aria-describedby'?: string };

export interface FieldProps {
  label: ReactNode;
  /** Id of the control; one is made up and given to the control when left out. */
  id?: string;
  /** A short help text under the control. */
  hint?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** A label placed above its control and tied to it by id. */
export function Field({ label, id, hint, className, children }: FieldProps) {
  const generated = useId();
  const element = isValidElement(children) ? (children as ReactElement<ControlProps>) : null;
  const controlId = id ?? element?.props.id ?? generated;
  const hintId = hint ? `${controlId}-hint` : undefined;
  const control = element
    ? cloneElement(element, {
        id: controlId,
        'aria-describedby': element.props['aria-describedby'] ?? hintId,
      })
    : children;
  return (
    <div className={cn('flex flex-col gap-1.5', className)}>
      <label htmlFor={controlId} className="text-sm font-medium text-vale-text">
        {label}
      </label>
      {control}
      {hint ? (
        <p id={hintId} className="text-xs text-vale-muted">
          {hint}
        </p>
      ) : null}
    </div>
  );
}
