import { useEffect, useMemo } from 'react';
import { useLocation, useSearchParams } from 'react-router-dom';
import { lastMonitorId, rememberMonitorId, useMonitorWorkspace } from '@/monitors/workspace';
import { OverviewBody, visibleMonitors } from './OverviewBody';
import { EmptyOverview, LoadingLine } from './placeholders';

export { CREATION_POLL_MS, INITIAL_RUN_MS, INTELLIGENCE_POLL_MS } from './initialRun';
export { BRIEF_REFRESH_FAST_MS, BRIEF_REFRESH_SLOW_MS, INTELLIGENCE_QUERY } from './queries';
export { overviewFeedbackInit } from './OverviewBody';

/** The monitors page: the monitor named in the address, or the one to open, and its overview. */
export function MonitorOverview() {
  const { rows, listLoading, listError } = useMonitorWorkspace();
  const [searchParams, setSearchParams] = useSearchParams();
  const { pathname } = useLocation();
  // An empty field names no monitor.
  const queryId = searchParams.get('monitor') || null;
  const visible = useMemo(() => visibleMonitors(rows), [rows]);

  useEffect(() => {
    if (queryId !== null || visible.length === 0) return;
    // The browser's address moves at once when the user leaves; the router
    // shows the next screen a moment later. A list that answers in between
    // must not pull the user back here.
    if (window.location.pathname !== pathname) return;
    const remembered = lastMonitorId();
    const pick = visible.find((m) => m.id === remembered) ?? visible[0]!;
    setSearchParams(
      (previous) => {
        const next = new URLSearchParams(previous);
        next.set('monitor', pick.id);
        return next;
      },
      { replace: true },
    );
  }, [queryId, visible, setSearchParams, pathname]);

  useEffect(() => {
    if (queryId) rememberMonitorId(queryId);
  }, [queryId]);

  if (listLoading && rows === undefined) return <LoadingLine />;
  if (!queryId) {
    if (visible.length > 0) return null;
    return <EmptyOverview error={listError} invalid={false} />;
  }
  return <OverviewBody key={queryId} id={queryId} />;
}
