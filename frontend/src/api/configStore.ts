import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { normalizeJudgeSettings, type JudgeSettings } from './judge';
import { serviceClient } from './serviceClient';

export interface CommunityChannel {
  [field: string]: unknown;
}

export interface InitConfig {
  monitor: { defaultMinCosine: number; defaultJudge: JudgeSettings; [field: string]: unknown };
  app: { defaultTimezone: string; defaultLocale: string; [field: string]: unknown };
  community: { enabled: boolean; channels: CommunityChannel[]; [field: string]: unknown };
  [field: string]: unknown;
}

export function defaultInitConfig(): InitConfig {
  return {
    monitor: { defaultMinCosine: 0.46, defaultJudge: normalizeJudgeSettings(undefined) },
    app: { defaultTimezone: 'Asia/Shanghai', defaultLocale: 'en' },
    community: { enabled: false, channels: [] },
  };
}

function section(value: unknown): Record<string, unknown> {
  return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

/** The answer as it came, with the known sections completed from the defaults and the judge normalized. */
export function normalizeInitConfig(answer: unknown): InitConfig {
  const defaults = defaultInitConfig();
  const source = section(answer);
  const monitor = section(source.monitor);
  return {
    ...source,
    monitor: { ...defaults.monitor, ...monitor, defaultJudge: normalizeJudgeSettings(monitor.defaultJudge) },
    app: { ...defaults.app, ...section(source.app) },
    community: { ...defaults.community, ...section(source.community) },
  } as InitConfig;
}

export interface ConfigState {
  config: InitConfig | null;
  loaded: boolean;
  load(): Promise<void>;
}

let inFlight: Promise<void> | null = null;

export const configStore = createStore<ConfigState>()((set, get) => ({
  config: null,
  loaded: false,
  load() {
    if (get().loaded) return Promise.resolve();
    // Once per page: a second caller while loading shares the first request.
    inFlight ??= serviceClient.get<unknown>('/app/init-config').then(
      (answer) => set({ config: normalizeInitConfig(answer), loaded: true }),
      () => set({ config: defaultInitConfig(), loaded: true }),
    );
    return inFlight;
  },
}));

export function useConfig<T>(selector: (state: ConfigState) => T): T {
  return useStore(configStore, selector);
}
