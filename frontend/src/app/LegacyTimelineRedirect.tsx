import { Navigate, useLocation, useParams } from 'react-router-dom';
import { legacyTimelineTarget } from './legacyTimeline';
import { paths } from '@/paths';

export function LegacyTimelineRedirect() {
  const { id } = useParams();
  const { search } = useLocation();
  return <Navigate to={legacyTimelineTarget(id, search)} replace />;
}

export function MonitorRedirect() {
  const { id = '' } = useParams();
  return <Navigate to={paths.developments(id)} replace />;
}
