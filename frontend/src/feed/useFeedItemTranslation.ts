import { useState } from 'react';
import { useTranslation, type Language, type TranslationKey } from '@/i18n';
import { useQuery, useQueryClient } from '@/query';
import { translationQueryOptions } from './queries';

export interface FeedItemTranslationView {
  showTranslation: boolean;
  translating: boolean;
  toggle: () => void;
  title: (original: string) => string;
  summary: (original: string) => string;
  /** Label, tooltip and accessible name of the toggle. */
  labelKey: TranslationKey;
}

/** One switch-on: the item and language asked for, and how many answers and failures its query had by then. */
interface SwitchOn {
  id: string;
  language: Language;
  answers: number;
  failures: number;
}

/**
 * On-demand translation of one item into the UI language; everything resets when the id changes.
 * Answers live in the query cache under the item and the language, so an answer for another item
 * or another language is never shown here, and one that arrives after unmount only fills the cache.
 * Each switch-on asks again and shows only what answers it: an older translation in the cache is
 * never shown in its place, and a failed request leaves the original.
 */
export function useFeedItemTranslation(feedItemId: string | null | undefined): FeedItemTranslationView {
  const { language } = useTranslation();
  const queryClient = useQueryClient();
  const switchOn = (id: string, lang: Language): SwitchOn => {
    const state = queryClient.getQueryState(translationQueryOptions(id, lang).queryKey);
    return { id, language: lang, answers: state?.dataUpdateCount ?? 0, failures: state?.errorUpdateCount ?? 0 };
  };
  // The switch-on in force; null while the original is shown.
  const [wanted, setWanted] = useState<SwitchOn | null>(null);
  // Another item starts untranslated; its state is never shown, not even for one render.
  if (wanted !== null && wanted.id !== feedItemId) setWanted(null);
  // Another language asks anew in that language, from what its query holds now.
  else if (wanted !== null && wanted.language !== language) setWanted(switchOn(wanted.id, language));
  const on = !!feedItemId && wanted !== null && wanted.id === feedItemId && wanted.language === language;

  const options = translationQueryOptions(feedItemId ?? '', language);
  const key = options.queryKey;
  const answer = useQuery({ ...options, enabled: on });
  // Read from the query's state beside the answer's own times, which make this view render again
  // on each answer and failure, even one equal to the last.
  const state = answer.dataUpdatedAt + answer.errorUpdatedAt >= 0 ? queryClient.getQueryState(key) : undefined;
  const answered = on && answer.data !== undefined && (state?.dataUpdateCount ?? 0) > wanted.answers;
  const failed = on && (state?.errorUpdateCount ?? 0) > wanted.failures;
  const translated = answered && !failed ? answer.data : undefined;
  const showing = translated !== undefined;
  // A failed translation leaves the original in place without a message.
  const translating = on && !showing && !failed && answer.isFetching;

  const toggle = () => {
    if (!feedItemId || translating) return;
    if (showing) {
      setWanted(null);
      return;
    }
    setWanted(switchOn(feedItemId, language));
    // Asked even when the cache holds an answer: this switch-on shows only a new one.
    void answer.refetch();
  };

  return {
    showTranslation: showing,
    translating,
    toggle,
    title: (original) => (translated?.title.trim() ? translated.title : original),
    summary: (original) => (translated?.summary.trim() ? translated.summary : original),
    labelKey: translating ? 'feed.translating' : showing ? 'feed.showOriginal' : 'feed.translate',
  };
}
