import { lazy, Suspense, type ComponentType } from 'react';

/**
 * A piece of a screen whose code comes in its own chunk with its first
 * appearance, drawing nothing until it is here: for what most visits never
 * open (a drawer, a dialog, a menu). A route screen, which shows a loading
 * state and a retry, is a `lazyScreen`.
 */
export function lazyPiece<P extends object>(load: () => Promise<ComponentType<P>>, name: string): ComponentType<P> {
  const Lazy = lazy(() => load().then((component) => ({ default: component })));
  function OnDemand(props: P) {
    return (
      <Suspense fallback={null}>
        <Lazy {...props} />
      </Suspense>
    );
  }
  // For the developer tools; a production build drops it.
  if (import.meta.env.DEV) OnDemand.displayName = `OnDemand(${name})`;
  return OnDemand;
}
