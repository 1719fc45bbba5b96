/** The one error type every service call rejects with; `message` is ready to show. */
export class ApiError extends Error {
  readonly status: number;
  /** The message is the client's own, in the user's language (a change refused while offline), even without an answer. */
  readonly ownText: boolean;

  constructor(message: string, status: number, options: { ownText?: boolean } = {}) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.ownText = options.ownText ?? false;
  }
}

/**
 * What the service itself said about a failed call, or '' where a screen shows its own
 * fallback text for the action: a call that got no answer (status 0: no network, a
 * refused connection) carries the browser's transport text ("Failed to fetch"), which
 * is neither the product's words nor in the user's language.
 */
export function serviceMessage(error: unknown): string {
  return error instanceof ApiError && (error.status !== 0 || error.ownText) ? error.message.trim() : '';
}
