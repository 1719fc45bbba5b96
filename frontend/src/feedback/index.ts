// Monitor-quality feedback: the dialog every opener owns, and the rules it sends by.
export { MonitorQualityFeedbackDialog, type MonitorQualityFeedbackDialogProps } from './MonitorQualityFeedbackDialog';
export {
  FEEDBACK_CATEGORIES,
  buildFeedbackBody,
  descriptionProblem,
  needsDescription,
  submitMonitorQualityFeedback,
  thresholdHintPercent,
  type FeedbackAnswer,
  type FeedbackCategory,
  type FeedbackInit,
  type FeedbackSubject,
  type FeedbackSurface,
} from './feedback';
