import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError } from '@/api';
import { translate, type TranslationKey } from '@/i18n';
import {
  getMonitor,
  isForkRequiredError,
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
} from '@/monitors/model';
import { errorText } from '@/monitors/workspace';
import { judgeChanged, scopeChanged } from './logic';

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
  const [monitor, setMonitor] = useState<MonitorRecord | null>(null);
  const [savedScope, setSavedScope] = useState<TopicScope>(EMPTY_SCOPE);
  const [scope, setScope] = useState<TopicScope>(EMPTY_SCOPE);
  const [savedJudge, setSavedJudge] = useState<JudgeSettings>(() => normalizeJudgeSettings(undefined));
  const [judge, setJudge] = useState<JudgeSettings>(() => normalizeJudgeSettings(undefined));
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [resetting, setResetting] = useState(false);
  const [toggling, setToggling] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mounted = useRef(true);
  const loadSeq = useRef(0);
  const togglingRef = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const take = useCallback((record: MonitorRecord, edited?: { scope: TopicScope; judge: JudgeSettings }) => {
    const nextScope = record.topicScope ? topicScopeOf(record) : (edited?.scope ?? topicScopeOf(record));
    const nextJudge = record.judge
      ? normalizeJudgeSettings(record.judge)
      : (edited?.judge ?? normalizeJudgeSettings(undefined));
    setMonitor(record);
    setSavedScope(nextScope);
    setScope(nextScope);
    setSavedJudge(nextJudge);
    setJudge(nextJudge);
  }, []);

  /** `quiet`: after a failed save; keeps the error line, and ignores its own failure. */
  const fetchRecord = useCallback(
    (quiet: boolean) => {
      const seq = ++loadSeq.current;
      getMonitor(id).then(
        (record) => {
          if (!mounted.current || seq !== loadSeq.current) return;
          take(record);
          if (!quiet) setLoading(false);
        },
        (failure: unknown) => {
          if (!mounted.current || seq !== loadSeq.current || quiet) return;
          setError(
            failure instanceof ApiError && failure.status === 404
              ? translate('monitors.invalidId')
              : errorText(failure),
          );
          setLoading(false);
        },
      );
    },
    [id, take],
  );

  // The hook starts in the loading state with no error, which is what a normal
  // load sets up, so entry only has to ask. The page gives each id a hook of its own.
  useEffect(() => {
    fetchRecord(false);
  }, [fetchRecord]);

  const retry = useCallback(() => {
    setLoading(true);
    setError(null);
    fetchRecord(false);
  }, [fetchRecord]);

  const setMuted = useCallback(
    async (muted: boolean) => {
      if (togglingRef.current || !monitor) return;
      const forId = monitor.id;
      togglingRef.current = true;
      setToggling(true);
      setError(null);
      try {
        const answer = await updateSubscription(forId, { muted });
        if (!mounted.current) return;
        setMonitor((m) =>
          m && m.id === forId
            ? {
                ...m,
                subscriptionMuted: answer.muted === true,
                ...(typeof answer.pushOnDevelopmentUpdate === 'boolean'
                  ? { subscriptionPushOnDevelopmentUpdate: answer.pushOnDevelopmentUpdate }
                  : {}),
              }
            : m,
        );
      } catch (failure) {
        if (mounted.current) setError(errorText(failure, 'monitors.official.muteFailed'));
      } finally {
        togglingRef.current = false;
        if (mounted.current) setToggling(false);
      }
    },
    [monitor],
  );

  const setPushOnUpdate = useCallback(
    async (push: boolean) => {
      if (togglingRef.current || !monitor) return;
      const forId = monitor.id;
      const official = monitor.isOfficial === true;
      togglingRef.current = true;
      setToggling(true);
      setError(null);
      try {
        if (official) {
          const answer = await updateSubscription(forId, { pushOnDevelopmentUpdate: push });
          if (!mounted.current) return;
          setMonitor((m) =>
            m && m.id === forId
              ? {
                  ...m,
                  subscriptionPushOnDevelopmentUpdate: answer.pushOnDevelopmentUpdate === true,
                  ...(typeof answer.muted === 'boolean' ? { subscriptionMuted: answer.muted } : {}),
                }
              : m,
          );
        } else {
          const record = await setPushPreference(forId, push);
          // The switch stands apart from the editors: the record changes, the edits stay.
          if (mounted.current) setMonitor(record);
        }
      } catch (failure) {
        if (mounted.current) setError(writeError(failure, 'monitors.pushOnUpdate.saveFailed'));
      } finally {
        togglingRef.current = false;
        if (mounted.current) setToggling(false);
      }
    },
    [monitor],
  );

  const resetCriteria = useCallback(async () => {
    if (!monitor) return;
    if (monitor.isOfficial === true) {
      setError(translate('monitors.official.forkRequired'));
      return;
    }
    const forId = monitor.id;
    setResetting(true);
    setError(null);
    try {
      const record = await resetCriteriaPrompt(forId);
      if (!mounted.current) return;
      const nextJudge = normalizeJudgeSettings(record.judge);
      setMonitor(record);
      setSavedJudge(nextJudge);
      setJudge(nextJudge);
    } catch (failure) {
      if (mounted.current) setError(writeError(failure, 'common.saveFailed'));
    } finally {
      if (mounted.current) setResetting(false);
    }
  }, [monitor]);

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
      if (answer) take(answer, edited);
      return true;
    } catch (failure) {
      if (!mounted.current) return false;
      setError(writeError(failure, 'common.saveFailed'));
      fetchRecord(true);
      return false;
    } finally {
      if (mounted.current) setSaving(false);
    }
  }, [monitor, scope, judge, scopeDirty, judgeDirty, take, fetchRecord]);

  return {
    monitor,
    loadFailed: monitor === null && !loading,
    scope,
    judge,
    scopeDirty,
    judgeDirty,
    loading,
    saving,
    resetting,
    toggling,
    error,
    setScope,
    setJudge,
    retry,
    setMuted,
    setPushOnUpdate,
    resetCriteria,
    save,
  };
}
