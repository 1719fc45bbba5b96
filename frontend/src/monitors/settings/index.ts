// A monitor's settings page: alert switches, topic scope and judgment criteria.
export { MonitorSettingsPage } from './MonitorSettingsPage';
export { TopicScopeEditor, type TopicScopeEditorProps } from './TopicScopeEditor';
export { JudgeEditor, type JudgeEditorProps } from './JudgeEditor';
export { SettingsHelpDialog, type SettingsHelpDialogProps } from './SettingsHelpDialog';
export { useMonitorSettings, type MonitorSettingsState } from './useMonitorSettings';
export { tabFromQuery, scopeChanged, judgeChanged, footerStatus, cutText, type SettingsTab } from './logic';
export { monitorSettingsQueryOptions, useMonitorSettingsRecord } from './queries';
