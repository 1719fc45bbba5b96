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
import { useMutation, useQueryClient } from '@/query';
import { setAlwaysAlert } from '@/quiet';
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

interface EditorsSave {
  forId: string;
  edited: { scope: TopicScope; judge: JudgeSettings };
  scopeDirty: boolean;
  judgeDirty: boolean;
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

  // The page's writes, each answered with what the cached record takes.
  const muteChange = useMutation({
    mutationFn: ({ forId, muted }: { forId: string; muted: boolean }) => updateSubscription(forId, { muted }),
    onSuccess: (answer) =>
      write((m) => ({
        ...m,
        subscriptionMuted: answer.muted === true,
        ...(typeof answer.pushOnDevelopmentUpdate === 'boolean'
          ? { subscriptionPushOnDevelopmentUpdate: answer.pushOnDevelopmentUpdate }
          : {}),
      })),
  });
  const pushChange = useMutation({
    mutationFn: async ({ forId, official, push }: { forId: string; official: boolean; push: boolean }) =>
      official
        ? { kind: 'subscription' as const, answer: await updateSubscription(forId, { pushOnDevelopmentUpdate: push }) }
        : { kind: 'record' as const, record: await setPushPreference(forId, push) },
    onSuccess: (changed) => {
      // The switch stands apart from the editors: the record changes, the edits stay.
      if (changed.kind === 'record') return write(() => changed.record);
      const { answer } = changed;
      return write((m) => ({
        ...m,
        subscriptionPushOnDevelopmentUpdate: answer.pushOnDevelopmentUpdate === true,
        ...(typeof answer.muted === 'boolean' ? { subscriptionMuted: answer.muted } : {}),
      }));
    },
  });
  const criteriaReset = useMutation({
    mutationFn: (forId: string) => resetCriteriaPrompt(forId),
    onSuccess: (record) => write(() => record),
  });
  const editorsSave = useMutation({
    mutationFn: async ({ forId, edited, scopeDirty, judgeDirty }: EditorsSave) => {
      let answer: MonitorRecord | undefined;
      // Scope first: a judge refused afterwards leaves the scope saved, and the reload shows it so.
      if (scopeDirty) answer = await updateTopicScope(forId, edited.scope);
      if (judgeDirty) answer = await updateJudge(forId, edited.judge);
      return answer;
    },
    onSuccess: async (answer) => {
      const saved = answer;
      if (saved) await write(() => saved);
    },
  });
  const saving = editorsSave.isPending;
  const resetting = criteriaReset.isPending;
  const toggling = muteChange.isPending || pushChange.isPending;

  const { refetch } = loaded;
  const retry = useCallback(() => {
    setError(null);
    void refetch();
  }, [refetch]);

  const setMuted = useCallback(
    async (muted: boolean) => {
      if (togglingRef.current || !monitor) return;
      togglingRef.current = true;
      setError(null);
      try {
        await muteChange.mutateAsync({ forId: monitor.id, muted });
      } catch (failure) {
        if (mounted.current) setError(errorText(failure, 'monitors.official.muteFailed'));
      } finally {
        togglingRef.current = false;
      }
    },
    [monitor, muteChange],
  );

  const setPushOnUpdate = useCallback(
    async (push: boolean) => {
      if (togglingRef.current || !monitor) return;
      togglingRef.current = true;
      setError(null);
      try {
        await pushChange.mutateAsync({ forId: monitor.id, official: monitor.isOfficial === true, push });
      } catch (failure) {
        if (mounted.current) setError(writeError(failure, 'monitors.pushOnUpdate.saveFailed'));
      } finally {
        togglingRef.current = false;
      }
    },
    [monitor, pushChange],
  );

  const resetCriteria = useCallback(async () => {
    if (!monitor) return;
    if (monitor.isOfficial === true) {
      setError(translate('monitors.official.forkRequired'));
      return;
    }
    setError(null);
    try {
      const record = await criteriaReset.mutateAsync(monitor.id);
      if (!mounted.current) return;
      const nextJudge = normalizeJudgeSettings(record.judge);
      setSavedJudge(nextJudge);
      setJudge(nextJudge);
    } catch (failure) {
      if (mounted.current) setError(writeError(failure, 'common.saveFailed'));
    }
  }, [monitor, criteriaReset]);

  const scopeDirty = scopeChanged(scope, savedScope);
  const judgeDirty = judgeChanged(judge, savedJudge);

  const save = useCallback(async (): Promise<boolean> => {
    if (!monitor) return false;
    if (monitor.isOfficial === true) {
      setError(translate('monitors.official.forkRequired'));
      return false;
    }
    const edited = { scope, judge };
    setError(null);
    try {
      const answer = await editorsSave.mutateAsync({ forId: monitor.id, edited, scopeDirty, judgeDirty });
      if (!mounted.current) return false;
      if (answer) fill(answer, edited);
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
    }
  }, [monitor, scope, judge, scopeDirty, judgeDirty, editorsSave, fill, refetch]);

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

/** Lets one monitor's alerts through this machine's quiet hours; the quiet-hours store takes the change itself. */
export function useAlwaysAlertMutation(monitorId: string) {
  return useMutation({
    mutationFn: (on: boolean) => setAlwaysAlert(monitorId, on),
    onError: (error) => console.warn('[monitorSettings] always alert', monitorId, error),
  });
}
