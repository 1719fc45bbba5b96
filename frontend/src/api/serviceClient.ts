import axios, { AxiosError, AxiosHeaders, type AxiosRequestConfig, type AxiosResponse } from 'axios';
import { currentLanguage, deviceTimeZone, translate } from '@/i18n';
import { sessionStore } from '@/session';
import { ApiError } from './ApiError';
import { API_BASE_URL } from './baseUrl';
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

function prepareBody(data: unknown, headers: AxiosHeaders): unknown {
  if (data === undefined || data === null) return data;
  if (typeof FormData !== 'undefined' && data instanceof FormData) return data;
  if (typeof data === 'string' && headers.getContentType()) return data;
  if (!headers.getContentType()) headers.setContentType('application/json');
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

export const http = axios.create({
  baseURL: API_BASE_URL,
  headers: { Accept: 'application/json' },
  // The body is read here, as text, so that HTML pages and bad JSON are told apart.
  responseType: 'text',
  transformResponse: [(data: unknown) => data],
  transformRequest: [(data: unknown, headers: AxiosHeaders) => prepareBody(data, headers)],
  paramsSerializer: { serialize: (params) => serializeQuery(params as QueryParams) },
});

http.interceptors.request.use((config) => {
  const { token } = sessionStore.getState();
  if (token) config.headers.set('Authorization', `Bearer ${token}`);
  else config.headers.delete('Authorization');
  const language = currentLanguage();
  config.headers.set('Accept-Language', language);
  config.headers.set('x-lang', language);
  config.headers.set('x-time-zone', deviceTimeZone());
  return config;
});

function bodyText(response: AxiosResponse): string {
  const { data } = response;
  if (data === undefined || data === null) return '';
  return typeof data === 'string' ? data : JSON.stringify(data);
}

http.interceptors.response.use(
  (response) => {
    response.data = readSuccessBody(bodyText(response), response.status);
    return response;
  },
  (error: unknown) => {
    if (error instanceof ApiError) throw error;
    const response = error instanceof AxiosError ? error.response : undefined;
    const status = response?.status ?? 0;
    if (status === 401) onRejectedToken();
    const text = response ? bodyText(response) : '';
    if (text !== '') throw failureFromBody(text, status);
    const transportText = error instanceof Error ? error.message : '';
    throw new ApiError(transportText || translate('http.networkError'), status);
  },
);

async function send<T>(config: AxiosRequestConfig): Promise<T> {
  const response = await http.request(config);
  return response.data as T;
}

/** The one client for every service call; answers the payload or rejects with ApiError. */
export const serviceClient = Object.freeze({
  get<T>(path: string, options: RequestOptions = {}): Promise<T> {
    return send<T>({ method: 'GET', url: path, ...options });
  },
  delete<T>(path: string, options: RequestOptions = {}): Promise<T> {
    return send<T>({ method: 'DELETE', url: path, ...options });
  },
  post<T>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return send<T>({ method: 'POST', url: path, data: body, ...options });
  },
  put<T>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return send<T>({ method: 'PUT', url: path, data: body, ...options });
  },
  patch<T>(path: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return send<T>({ method: 'PATCH', url: path, data: body, ...options });
  },
});
