import { translate } from '@/i18n';
import { ApiError } from './ApiError';

/** The full-width semicolon that joins a list of messages. */
const LIST_SEPARATOR = '\uFF1B';

export function messageRule(value: unknown): string {
  if (typeof value === 'string') return value;
  if (Array.isArray(value)) return value.map((item) => String(item)).join(LIST_SEPARATOR);
  if (value && typeof value === 'object' && 'message' in value) {
    return messageRule((value as { message: unknown }).message);
  }
  return translate('http.requestFailed');
}

function looksLikeHtml(text: string): boolean {
  const head = text.trimStart().slice(0, 32).toLowerCase();
  return head.startsWith('<!doctype') || head.startsWith('<html');
}

/** Parses the raw body text; an empty body is an empty payload. */
export function parseBodyText(text: string, httpStatus: number): unknown {
  if (text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    if (looksLikeHtml(text)) throw new ApiError(translate('http.unexpectedHtml'), httpStatus);
    throw new ApiError(text.trim() === '' ? translate('http.invalidJson') : text, httpStatus);
  }
}

/** The payload of a parsed body, or the failure its envelope reports. */
export function unwrapEnvelope(body: unknown, httpStatus: number): unknown {
  if (!body || typeof body !== 'object' || Array.isArray(body)) return body;
  const envelope = body as Record<string, unknown>;
  if ('code' in envelope && envelope.code !== 200) {
    const code = Number(envelope.code);
    const status = Number.isFinite(code) && code !== 0 ? code : httpStatus;
    throw new ApiError(messageRule(envelope.message), status);
  }
  return 'data' in envelope ? envelope.data : envelope;
}

export function readSuccessBody(text: string, httpStatus: number): unknown {
  return unwrapEnvelope(parseBodyText(text, httpStatus), httpStatus);
}

/** The error for a failed answer that carried a body. */
export function failureFromBody(text: string, httpStatus: number): ApiError {
  try {
    const parsed = parseBodyText(text, httpStatus);
    unwrapEnvelope(parsed, httpStatus);
    const source =
      parsed && typeof parsed === 'object' && !Array.isArray(parsed) && 'message' in parsed
        ? (parsed as { message: unknown }).message
        : parsed;
    return new ApiError(messageRule(source), httpStatus);
  } catch (error) {
    if (error instanceof ApiError) return error;
    throw error;
  }
}
