// Creating a monitor from one sentence: the form, the hook that follows the
// service's creation pipeline, and the dialog that shows its progress.
export { MonitorCreateForm, type MonitorCreateFormProps } from './MonitorCreateForm';
export { CreateProgressDialog, type CreateProgressDialogProps } from './CreateProgressDialog';
export { useMonitorCreation, type MonitorCreation } from './useMonitorCreation';
export { IDLE_CREATION, CREATE_POLL_MS, CREATE_LIMIT_MS, type CreationState } from './creationRun';
export {
  stageOfStep,
  stageMarks,
  leaveOffered,
  LEAVE_OFFER_DELAY_MS,
  type CreateStage,
  type StageMark,
} from './stages';
export { creationStatusQueryOptions, useCreationStatus } from './queries';
