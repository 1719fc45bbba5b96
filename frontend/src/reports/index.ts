// Links to the public topic reports, with the memory of which versions were opened.
export {
  REPORT_FRESH_MS,
  REPORT_SEEN_EVENT,
  REPORT_SEEN_PREFIX,
  absoluteReportUrl,
  isReportUnseen,
  markReportSeen,
  publicReportPath,
  publicReportUrl,
  reportLanguage,
  reportSeenKey,
  type ReportLanguage,
  type ReportSeenChangeDetail,
} from './seen';
export { useReportLanguage, useReportSeen, useReportSeenVersion, type ReportSeen } from './hooks';
export { homeReportOrder, reportEntries, unseenReportEntries, type ReportEntry, type ReportSource } from './entries';
export { HomeReportsList, ReportCard, ReportHeaderLink, ReportShortLink, UnseenReportsBar } from './ReportLinks';
