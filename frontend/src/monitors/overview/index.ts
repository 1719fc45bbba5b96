export { MonitorOverview } from './MonitorOverview';
export { InitializingNotice, CreationHints, ChangeTypeBanner, BriefParagraph, stepLabelKey } from './parts';
export { cleanBriefParagraph, briefSegments, briefWindowLabel, topKeywords } from './brief';
