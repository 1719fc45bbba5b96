import { translate } from '@/i18n';
import type { JudgeSettings, TopicScope } from '@/monitorModel';

export type SettingsTab = 'scope' | 'match';

export const SCOPE_MAX_TAGS = 12;
export const SCOPE_MAX_TAG_LENGTH = 200;
export const NOTES_MAX_LENGTH = 1000;
export const CRITERIA_MAX_LENGTH = 2000;

/** The tab named by the address; "sensitivity" and "gate" are older names of "match". */
export function tabFromQuery(value: string | null | undefined): SettingsTab {
  return value === 'match' || value === 'sensitivity' || value === 'gate' ? 'match' : 'scope';
}

function listsDiffer(a: readonly string[], b: readonly string[]): boolean {
  return a.length !== b.length || a.some((entry, index) => entry !== b[index]);
}

/** Order matters and the text is compared exactly: re-adding an entry at the end is a change. */
export function scopeChanged(edited: TopicScope, saved: TopicScope): boolean {
  return (
    edited.notes !== saved.notes || listsDiffer(edited.focus, saved.focus) || listsDiffer(edited.exclude, saved.exclude)
  );
}

export function judgeChanged(edited: JudgeSettings, saved: JudgeSettings): boolean {
  return edited.quoteMaxLength !== saved.quoteMaxLength || edited.criteriaPrompt !== saved.criteriaPrompt;
}

/** The footer's status line. */
export function footerStatus(official: boolean, scopeDirty: boolean, judgeDirty: boolean): string {
  if (official) return translate('monitors.official.readonlyHint');
  if (!scopeDirty && !judgeDirty) return translate('monitors.settingsSavedHint');
  const changes: string[] = [];
  if (scopeDirty) changes.push(translate('monitors.settingsDirtyTopicScopeShort'));
  if (judgeDirty) changes.push(translate('monitors.settingsDirtyJudgeShort'));
  return translate('monitors.settingsDirtyPrefix', { changes: changes.join(' · ') });
}

/**
 * At most `max` UTF-16 units, as the service counts them, without leaving half
 * of a surrogate pair at the end.
 */
export function cutText(text: string, max: number): string {
  if (text.length <= max) return text;
  const cut = text.slice(0, max);
  const last = cut.charCodeAt(cut.length - 1);
  return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, -1) : cut;
}
