import {
  Component,
  createElement,
  Suspense,
  use,
  useEffect,
  useState,
  type ComponentType,
  type ReactNode,
} from 'react';
import { Loader2 } from 'lucide-react';
import { loadAllTexts, useTranslation } from '@/i18n';
import { Button } from './Button';
import { cn } from './cn';

/** How long a screen may take to arrive before its loading state appears. */
export const SCREEN_LOADING_DELAY_MS = 300;
/** Once shown, the loading state stays at least this long, so that it never flickers. */
export const SCREEN_LOADING_MIN_MS = 400;

export type ScreenPlacement = 'page' | 'content';

export interface LazyScreenOptions {
  /** `page` fills the window (screens outside the frame); `content` sits in the frame's content area. */
  placement?: ScreenPlacement;
  /** Called when a retry of the load fails again; the default reloads the document. */
  reload?: () => void;
  /**
   * `start` for the signed-out screens, whose texts are all in the part of the
   * language's table loaded at start-up; other screens wait for the whole table.
   */
  texts?: 'start' | 'all';
}

const placementClasses: Record<ScreenPlacement, string> = {
  page: 'tex-linen fixed inset-0',
  content: 'min-h-[50vh] w-full',
};

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function ScreenLoading({ placement, onShown }: { placement: ScreenPlacement; onShown: () => void }) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => {
      onShown();
      setShown(true);
    }, SCREEN_LOADING_DELAY_MS);
    return () => clearTimeout(timer);
  }, [onShown]);
  if (!shown) return <div className={placementClasses[placement]} />;
  return (
    <div className={cn(placementClasses[placement], 'flex items-center justify-center')} role="status" aria-busy="true">
      <span className="flex items-center gap-2 text-sm text-vale-muted">
        <Loader2 className="h-5 w-5 animate-spin" aria-hidden="true" />
        {t('common.loading')}
      </span>
    </div>
  );
}

function ScreenLoadError({ placement, onRetry }: { placement: ScreenPlacement; onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className={cn(placementClasses[placement], 'flex items-center justify-center p-6')}>
      <div role="alert" className="flex max-w-sm flex-col items-center gap-3 text-center">
        <p className="text-sm font-semibold text-vale-danger">{t('common.screenLoadFailed')}</p>
        <p className="text-xs text-vale-muted">{t('common.screenLoadFailedHint')}</p>
        <Button variant="outline" size="sm" onClick={onRetry}>
          {t('workspace.retry')}
        </Button>
      </div>
    </div>
  );
}

interface BoundaryProps {
  placement: ScreenPlacement;
  /** Starts the load again; answers false when the load already failed after a retry. */
  onRetry: () => boolean;
  reload: () => void;
  children: ReactNode;
}

/** A screen's code did not arrive; other errors of a screen are not this boundary's to show. */
export class ScreenLoadFailure extends Error {
  constructor(name: string, cause: unknown) {
    super(`loading the code of screen ${name} failed`, { cause });
    this.name = 'ScreenLoadFailure';
  }
}

class ScreenLoadBoundary extends Component<BoundaryProps, { error: unknown }> {
  state: { error: unknown } = { error: null };

  static getDerivedStateFromError(error: unknown) {
    return { error };
  }

  retry = () => {
    // A second failure means the file is gone rather than late: after a new
    // deploy only a fresh document knows the new file names.
    if (!this.props.onRetry()) {
      this.props.reload();
      return;
    }
    this.setState({ error: null });
  };

  render() {
    const { error } = this.state;
    if (error && !(error instanceof ScreenLoadFailure)) throw error;
    if (error) return <ScreenLoadError placement={this.props.placement} onRetry={this.retry} />;
    return this.props.children;
  }
}

/**
 * A screen whose code comes in its own chunk on first use. While the chunk is on
 * its way a translated loading state appears after a short delay (a fast load
 * shows nothing); a failed load shows an error with a retry. Once loaded, the
 * screen renders directly without suspending: a suspending screen would hold
 * every later visit back by the renderer's reveal throttle.
 */
export type LazyScreen<P extends object> = ComponentType<P> & {
  /** Starts the load ahead of the first render, for a screen that is likely next. */
  preload: () => void;
};

export function lazyScreen<P extends object>(
  load: () => Promise<ComponentType<P>>,
  name: string,
  { placement = 'content', reload = () => window.location.reload(), texts = 'all' }: LazyScreenOptions = {},
): LazyScreen<P> {
  let pending: Promise<ComponentType<P>> | null = null;
  let shownAt: number | null = null;
  let attempts = 0;

  function fetchScreen(): Promise<ComponentType<P>> {
    // Kept after a failure, so that rendering again shows the error instead of
    // starting a new load; only a retry clears it.
    if (pending) return pending;
    const loading = (async () => {
      attempts += 1;
      let component: ComponentType<P>;
      try {
        [component] = await Promise.all([load(), texts === 'all' ? loadAllTexts() : undefined]);
      } catch (cause) {
        throw new ScreenLoadFailure(name, cause);
      }
      if (shownAt !== null) await wait(SCREEN_LOADING_MIN_MS - (Date.now() - shownAt));
      return component;
    })();
    // Marked the way React reads a settled promise, so that a screen whose code
    // is already here renders at once instead of suspending for a turn.
    loading.then(
      (component) => {
        Object.assign(loading, { status: 'fulfilled', value: component });
      },
      (reason: unknown) => {
        Object.assign(loading, { status: 'rejected', reason });
      },
    );
    pending = loading;
    return pending;
  }

  const retry = () => {
    if (attempts >= 2) return false;
    pending = null;
    shownAt = null;
    return true;
  };
  const markShown = () => {
    shownAt = Date.now();
  };

  function Loaded(props: P) {
    const Screen = use(fetchScreen());
    return createElement(Screen, props);
  }

  // The tree is the same before and after the load, so that the screen keeps its state.
  function OnDemandScreen(props: P) {
    return (
      <ScreenLoadBoundary placement={placement} onRetry={retry} reload={reload}>
        <Suspense fallback={<ScreenLoading placement={placement} onShown={markShown} />}>
          <Loaded {...props} />
        </Suspense>
      </ScreenLoadBoundary>
    );
  }
  OnDemandScreen.displayName = `OnDemand(${name})`;
  // A failed preload is shown by the screen's own render, when it comes.
  OnDemandScreen.preload = () => void fetchScreen().catch(() => {});
  return OnDemandScreen;
}
