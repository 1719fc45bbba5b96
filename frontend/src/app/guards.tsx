import { useEffect, useState, type ReactNode } from 'react';
import { Navigate, useLocation } from 'react-router-dom';
import { Loader2 } from 'lucide-react';
import { prepareClassMerge, whenIdle } from '@/kit';
import { useSession } from '@/session';
import { resolvePostSignInPath } from '@/onboarding';
import { HOME_PATHS, paths } from '@/paths';
import { AppFrame, HomeBriefPage, MonitorWorkspaceLayout, prefetchHomeData } from './lazyScreens';

export interface ReturnState {
  from?: string;
}

export function RequireSession({ children }: { children: ReactNode }) {
  const token = useSession((s) => s.token);
  const location = useLocation();
  if (!token) return <Navigate to={paths.login} replace state={{ from: location.pathname } satisfies ReturnState} />;
  return <>{children}</>;
}

export function GuestOnly({ children }: { children: ReactNode }) {
  const token = useSession((s) => s.token);
  const location = useLocation();
  if (token) {
    const from = (location.state as ReturnState | null)?.from;
    return <Navigate to={typeof from === 'string' && from ? from : paths.home} replace />;
  }
  return <>{children}</>;
}

/**
 * Runs the post-sign-in decision each time the frame is entered from outside;
 * moving between screens inside the frame keeps it mounted and does not ask again.
 * While it decides, the frame's code loads, and so does what the entry address
 * shows: the home page with its requests, or the monitor workspace. Those loads
 * start once the waiting state is drawn, in the time the decision's requests
 * leave idle, so that evaluating their code never holds back a frame.
 */
export function OnboardingGate({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const [entry] = useState(() => ({
    home: HOME_PATHS.includes(pathname),
    workspace: pathname.startsWith('/app/monitors'),
  }));
  const [decision, setDecision] = useState<string | null>(null);

  useEffect(
    () =>
      whenIdle(() => {
        AppFrame.preload();
        if (entry.home) {
          prefetchHomeData();
          HomeBriefPage.preload();
        }
        if (entry.workspace) MonitorWorkspaceLayout.preload();
        prepareClassMerge();
      }),
    [entry],
  );

  useEffect(() => {
    // Not a query: this runs in the start-up script, before the frame and its
    // query client exist, and the sign-in screens must not carry the library.
    let current = true;
    void resolvePostSignInPath().then((path) => {
      if (current) setDecision(path);
    });
    return () => {
      current = false;
    };
  }, [entry]);

  if (decision === null) {
    return (
      <div className="tex-linen fixed inset-0 flex items-center justify-center" role="status" aria-busy="true">
        <Loader2 className="h-8 w-8 animate-spin text-vale-muted" aria-hidden="true" />
      </div>
    );
  }
  if (decision === paths.officialOnboarding) return <Navigate to={decision} replace />;
  return <>{children}</>;
}
