import { EvidenceTab } from '@/feed';
import { useTranslation } from '@/i18n';
import { useMonitorIntel } from './context';
import { Pager } from '@/kit';
import { notReadyKey } from './MonitorIntelLayout';

/** The Evidence tab inside the tab frame: the frame's monitor, window and pager around the feed area's list. */
export function EvidencePage() {
  const { t } = useTranslation();
  const { id, monitor, intelligenceReady, recentHours, viewerTz } = useMonitorIntel();
  const notReady = notReadyKey(monitor);
  return (
    <EvidenceTab
      monitorId={id}
      intelligenceReady={intelligenceReady}
      notReadyText={notReady ? t(notReady) : ''}
      recentHours={recentHours}
      timeZone={viewerTz}
      renderPager={(pager) => <Pager {...pager} />}
    />
  );
}
