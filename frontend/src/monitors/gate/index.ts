// The Gate tab: why each item woke or was dropped.
export { GateDecisionsTab } from './GateDecisionsTab';
export { decisionsPageQueryOptions, useDecisionsPage, withAlertDecision } from './queries';
export { DecisionList, type DecisionListProps } from './DecisionList';
export {
  gateReasonText,
  stageLine,
  decisionReason,
  decisionTime,
  llmLine,
  parseFilter,
  type GateDecisionRecord,
  type GateStage,
  type GateLlmPart,
  type DecisionFilter,
} from './reasons';
