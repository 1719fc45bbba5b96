import { useMutation } from '@/query';
import { submitMonitorQualityFeedback } from './feedback';

/** Sends one piece of feedback; nothing any screen shows is cached from it. */
export function useSubmitFeedbackMutation() {
  return useMutation({ mutationFn: (body: Record<string, unknown>) => submitMonitorQualityFeedback(body) });
}
