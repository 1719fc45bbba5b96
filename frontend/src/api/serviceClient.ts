import { currentLanguage, deviceTimeZone, translate } from '@/i18n';
import { sessionStore } from '@/session';
import { ApiError } from './ApiError';
import { API_BASE_URL } from './baseUrl';
import { connectivityStore, markReachable, markUnreachable } from './connectivity';
import { failureFromBody, readSuccessBody } from './envelope';
import { replacePage } from './pageLoad';
import { paths } from '@/paths';

export type QueryValue = string | number | boolean | null | undefined;
export type QueryParams = Record<string, QueryValue | readonly QueryValue[]>;

export interface RequestOptions {
  params?: QueryParams;
  headers?: Record<string, string>;
  signal?: AbortSignal;
}

const PATHS_WITHOUT_RELOAD = [paths.login, paths.register, paths.impersonate];

function serializeQuery(params: QueryParams): string {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(params)) {
    const values = Array.isArray(value) ? value : [value];
    for (const item of values) {
      if (item !== undefined && item !== null) query.append(key, String(item));
    }
  }
  return query.toString();
}

function prepareBody(data: unknown, headers: Headers): BodyInit | undefined {
  if (data === undefined || data === null) return undefined;
  if (typeof FormData !== 'undefined' && data instanceof FormData) return data;
  if (typeof data === 'string' && headers.has('Content-Type')) return data;
  if (!headers.has('Content-Type')) headers.set('Content-Type', 'application/json');
  return JSON.stringify(data);
}

/** Ends the session everywhere; a page outside the sign-in screens starts again on /login. */
function onRejectedToken(): void {
  sessionStore.getState().clear();
  if (typeof window === 'undefined') return;
  const { pathname, search } = window.location;
  if (PATHS_WITHOUT_RELOAD.some((prefix) => pathname.startsWith(prefix))) return;
  replacePage(`/login?from=${encodeURIComponent(pathname + search)}`);
}

/** Where a request goes: the base joined to the path, with the query after it. */
export function requestUrl(path: string, params?: QueryParams): string {
  const url = `${API_BASE_URL.replace(/\/+$/, '')}/${path.replace(/^\/+/, '')}`;
  const query = params ? serializeQuery(params) : '';
  if (query === '') return url;
  return `${url}${url.includes('?') ? '&' : '?'}${query}`;
}

/** The headers every call carries, as they are at send time; the caller's own come first. */
function requestHeaders(own: Record<string, string> | undefined): Headers {
  const headers = new Headers({ Accept: 'application/json', ...own });
  const { token } = sessionStore.getState();
  if (token) headers.set('Authorization', `Bearer ${token}`);
  else headers.delete('Authorization');
  const language = currentLanguage();
  headers.set('Accept-Language', language);
  headers.set('x-lang', language);
  headers.set('x-time-zone', deviceTimeZone());
  return headers;
}

// The platform's fetch rather than an HTTP library: a call here needs headers,
// a text body and the status, and a library for that was a sixth of the first
// screen's script. The body is read as text, so that HTML pages and bad JSON
// are told apart.
async function send<T>(method: string, path: string, options: RequestOptions, data?: unknown): Promise<T> {
  // A change asked for while the service cannot be reached is refused before
  // it is sent: the screen says so at once instead of after the network's
  // own time-out, and what was typed stays where it is. The sign-in screens
  // (no session yet) always ask, since their requests are how one finds out.
  if (method !== 'GET' && !connectivityStore.getState().reachable && sessionStore.getState().token) {
    throw new ApiError(translate('offline.writeRefused'), 0, { ownText: true });
  }
  const headers = requestHeaders(options.headers);
  const body = prepareBody(data, headers);
  let response: Response;
  let text: string;
  try {
    response = await fetch(requestUrl(path, options.params), { method, headers, body, signal: options.signal });
    text = await response.text();
  } catch (error) {
    // A request given up by its caller says nothing about the service.
    if (!options.signal?.aborted) markUnreachable();
    const transportText = error instanceof Error ? error.message : '';
    throw new ApiError(transportText || translate('http.networkError'), 0);
  }
  markReachable();
  const { status } = response;
  if (response.ok) return readSuccessBody(text, status) as T;
  if (status === 401) onRejectedToken();
  if (text !== '') throw failureFromBody(text, status);
  throw new ApiError(`Request failed with status code ${status}`, status);
}

/** The one client for every service call; answers the payload or rejects with ApiError. */
export const serviceClient = Object.freeze({
  get<T>(path: string, options: RequestOptions = {}): Promise<T> {
    return send<T>('GET', path, options);
  },
  delete<T>(path: string, options: RequestOptions = {}): Promise<T> {
    return send<T>('DELETE', path, options);
  },
  post<T>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return send<T>('POST', path, options, body);
  },
  put<T>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return send<T>('PUT', path, options, body);
  },
  patch<T>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return send<T>('PATCH', path, options, body);
  },
});
