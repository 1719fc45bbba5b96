import type { MonitorRecord } from '@/monitorModel';
import { ReportHeaderLink } from '@/reports';
import { ShareMenu } from '@/share';

/** The monitor header's right side: the topic report link, then the share menu. */
export default function MonitorHeaderActions({ id, monitor }: { id: string; monitor: MonitorRecord | undefined }) {
  return (
    <>
      <ReportHeaderLink slug={monitor?.publicReportSlug} generatedAt={monitor?.publicReportGeneratedAt} />
      <ShareMenu monitorId={id} monitorTitle={monitor?.title ?? ''} publicReportSlug={monitor?.publicReportSlug} />
    </>
  );
}
