import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError } from '@/api';
import { translate, type TranslationKey } from '@/i18n';
import {
  isForkRequiredError,
  monitorKeys,
  normalizeJudgeSettings,
  resetCriteriaPrompt,
  setPushPreference,
  topicScopeOf,
  updateJudge,
  updateSubscription,
  updateTopicScope,
  type JudgeSettings,
  type MonitorRecord,
  type TopicScope,
} from '@/monitorModel';
import { errorText } from '@/monitors/workspace';
import { useQueryClient } from '@/query';
import { judgeChanged, scopeChanged } from './logic';
import { useMonitorSettingsRecord, type Loaded } from './queries';

const EMPTY_SCOPE: TopicScope = { focus: [], exclude: [], notes: '' };

function writeError(error: unknown, fallback: TranslationKey): string {
  return isForkRequiredError(error) ? translate('monitors.official.forkRequired') : errorText(error, fallback);
}

export interface MonitorSettingsState {
  /** The loaded record; null until a load has succeeded. */
  monitor: MonitorRecord | null;
  /** No record could be loaded: the page offers a retry and no editor. */
  loadFailed: boolean;
  scope: TopicScope;
  judge: JudgeSettings;
  scopeDirty: boolean;
  judgeDirty: boolean;
  loading: boolean;
  saving: boolean;
  resetting: boolean;
  toggling: boolean;
  error: string | null;
  setScope: (scope: TopicScope) => void;
  setJudge: (judge: JudgeSettings) => void;
  retry: () => void;
  setMuted: (muted: boolean) => Promise<void>;
  setPushOnUpdate: (push: boolean) => Promise<void>;
  resetCriteria: () => Promise<void>;
  /** Resolves true when everything changed was saved. */
  save: () => Promise<boolean>;
}

/** One monitor's scope and criteria as saved and as edited, with the writes of the settings page. */
export function useMonitorSettings(id: string): MonitorSettingsState {
  const queryClient = useQueryClient();
  const loaded = useMonitorSettingsRecord(id);
  const [filledLoad, setFilledLoad] = useState<number | null>(null);
  const [savedScope, setSavedScope] = useState<TopicScope>(EMPTY_SCOPE);
  const [scope, setScope] = useState<TopicScope>(EMPTY_SCOPE);
  const [savedJudge, setSavedJudge] = useState<JudgeSettings>(() => normalizeJudgeSettings(undefined));
  const [judge, setJudge] = useState<JudgeSettings>(() => normalizeJudgeSettings(undefined));
  const [saving, setSaving] = useState(false);
  const [resetting, setResetting] = useState(false);
  const [toggling, setToggling] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mounted = useRef(true);
  const togglingRef = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const fill = useCallback((record: MonitorRecord, edited?: { scope: TopicScope; judge: JudgeSettings }) => {
    const nextScope = record.topicScope ? topicScopeOf(record) : (edited?.scope ?? topicScopeOf(record));
    const nextJudge = record.judge
      ? normalizeJudgeSettings(record.judge)
      : (edited?.judge ?? normalizeJudgeSettings(undefined));
    setSavedScope(nextScope);
    setScope(nextScope);
    setSavedJudge(nextJudge);
    setJudge(nextJudge);
  }, []);

  // A record cached by an earlier visit is not shown: the page waits for its
  // own answer, and only an answer opens the editors. After that a failed load
  // (the reload after a failed save) keeps the record and the save's error.
  const answered = loaded.isFetchedAfterMount;
  if (answered && loaded.status === 'success' && loaded.data.load !== filledLoad) {
    setFilledLoad(loaded.data.load);
    fill(loaded.data.record);
  }
  const monitor = filledLoad !== null && loaded.data ? loaded.data.record : null;
  const loadFailed = monitor === null && answered && !loaded.isFetching && loaded.status === 'error';
  const loadError = loadFailed
    ? loaded.error instanceof ApiError && loaded.error.status === 404
      ? translate('monitors.invalidId')
      : errorText(loaded.error)
    : null;

  // A load still under way could answer with the record as it stood before
  // this write; it is given up, so the write is what stays.
  const write = useCallback(
    async (change: (record: MonitorRecord) => MonitorRecord) => {
      await queryClient.cancelQueries({ queryKey: monitorKeys.settings(id), exact: true });
      queryClient.setQueryData<Loaded>(
        monitorKeys.settings(id),
        (cached) => cached && { ...cached, record: change(cached.record) },
      );
    },
    [queryClient, id],
  );

  const { refetch } = loaded;
  const retry = useCallback(() => {
    setError(null);
    void refetch();
  }, [refetch]);

  const setMuted = useCallback(
    async (muted: boolean) => {
      if (togglingRef.current || !monitor) return;
      togglingRef.current = true;
      setToggling(true);
      setError(null);
      try {
        const answer = await updateSubscription(monitor.id, { muted });
        if (!mounted.current) return;
        await write((m) => ({
          ...m,
          subscriptionMuted: answer.muted === true,
          ...(typeof answer.pushOnDevelopmentUpdate === 'boolean'
            ? { subscriptionPushOnDevelopmentUpdate: answer.pushOnDevelopmentUpdate }
            : {}),
        }));
      } catch (failure) {
        if (mounted.current) setError(errorText(failure, 'monitors.official.muteFailed'));
      } finally {
        togglingRef.current = false;
        if (mounted.current) setToggling(false);
      }
    },
    [monitor, write],
  );

  const setPushOnUpdate = useCallback(
    async (push: boolean) => {
      if (togglingRef.current || !monitor) return;
      const official = monitor.isOfficial === true;
      togglingRef.current = true;
      setToggling(true);
      setError(null);
      try {
        if (official) {
          const answer = await updateSubscription(monitor.id, { pushOnDevelopmentUpdate: push });
          if (!mounted.current) return;
          await write((m) => ({
            ...m,
            subscriptionPushOnDevelopmentUpdate: answer.pushOnDevelopmentUpdate === true,
            ...(typeof answer.muted === 'boolean' ? { subscriptionMuted: answer.muted } : {}),
          }));
        } else {
          const record = await setPushPreference(monitor.id, push);
          // The switch stands apart from the editors: the record changes, the edits stay.
          if (mounted.current) await write(() => record);
        }
      } catch (failure) {
        if (mounted.current) setError(writeError(failure, 'monitors.pushOnUpdate.saveFailed'));
      } finally {
        togglingRef.current = false;
        if (mounted.current) setToggling(false);
      }
    },
    [monitor, write],
  );

  const resetCriteria = useCallback(async () => {
    if (!monitor) return;
    if (monitor.isOfficial === true) {
      setError(translate('monitors.official.forkRequired'));
      return;
    }
    setResetting(true);
    setError(null);
    try {
      const record = await resetCriteriaPrompt(monitor.id);
      if (!mounted.current) return;
      await write(() => record);
      const nextJudge = normalizeJudgeSettings(record.judge);
      setSavedJudge(nextJudge);
      setJudge(nextJudge);
    } catch (failure) {
      if (mounted.current) setError(writeError(failure, 'common.saveFailed'));
    } finally {
      if (mounted.current) setResetting(false);
    }
  }, [monitor, write]);

  const scopeDirty = scopeChanged(scope, savedScope);
  const judgeDirty = judgeChanged(judge, savedJudge);

  const save = useCallback(async (): Promise<boolean> => {
    if (!monitor) return false;
    if (monitor.isOfficial === true) {
      setError(translate('monitors.official.forkRequired'));
      return false;
    }
    const forId = monitor.id;
    const edited = { scope, judge };
    setSaving(true);
    setError(null);
    try {
      let answer: MonitorRecord | undefined;
      // Scope first: a judge refused afterwards leaves the scope saved, and the reload shows it so.
      if (scopeDirty) answer = await updateTopicScope(forId, edited.scope);
      if (judgeDirty) answer = await updateJudge(forId, edited.judge);
      if (!mounted.current) return false;
      if (answer) {
        const saved = answer;
        await write(() => saved);
        fill(saved, edited);
      }
      return true;
    } catch (failure) {
      if (!mounted.current) return false;
      setError(writeError(failure, 'common.saveFailed'));
      // Refills the editors with what the service holds; a failure of its own
      // leaves the record and the save's error as they are. A save that never
      // reached the service (refused offline, or lost on the way) changed
      // nothing there, and the editors keep what was typed: a reload would
      // wait for the service and then overwrite the user's text.
      if (!(failure instanceof ApiError && failure.status === 0)) void refetch();
      return false;
    } finally {
      if (mounted.current) setSaving(false);
    }
  }, [monitor, scope, judge, scopeDirty, judgeDirty, write, fill, refetch]);

  return {
    monitor,
    loadFailed,
    scope,
    judge,
    scopeDirty,
    judgeDirty,
    loading: monitor === null && !loadFailed,
    saving,
    resetting,
    toggling,
    error: error ?? loadError,
    setScope,
    setJudge,
    retry,
    setMuted,
    setPushOnUpdate,
    resetCriteria,
    save,
  };
}
