export { ApiError, serviceMessage } from './ApiError';
export { serviceClient, type QueryParams, type RequestOptions } from './serviceClient';
export { API_BASE_URL, API_ORIGIN } from './baseUrl';
export { buildSettings, publicSiteLabel } from './buildSettings';
export { configStore, useConfig, type ConfigState, type InitConfig } from './configStore';
export { normalizeJudgeSettings, type JudgeSettings } from './judge';
export {
  connectivityStore,
  markReachable,
  markUnreachable,
  useServiceReachable,
  type ConnectivityState,
} from './connectivity';
