import { ApiError, serviceMessage } from '@/api';
import { translate, type TranslationKey } from '@/i18n';

/** The service's own message when the failure carries one, else the screen's fallback text. */
export function failureText(failure: unknown, fallback: TranslationKey): string {
  return serviceMessage(failure) || translate(fallback);
}

export function isStatus(failure: unknown, status: number): boolean {
  return failure instanceof ApiError && failure.status === status;
}
