import { useState } from 'react';
import { useTranslation, type Language, type TranslationKey } from '@/i18n';
import { useQuery } from '@/query';
import { getFeedItemTranslation, type FeedItemTranslation } from './model';
import { feedKeys } from './queries';

export interface FeedItemTranslationView {
  showTranslation: boolean;
  translating: boolean;
  toggle: () => void;
  title: (original: string) => string;
  summary: (original: string) => string;
  /** Label, tooltip and accessible name of the toggle. */
  labelKey: TranslationKey;
}

async function askTranslation(feedItemId: string, language: Language): Promise<FeedItemTranslation> {
  const answer = await getFeedItemTranslation(feedItemId, language);
  return {
    title: typeof answer?.title === 'string' ? answer.title : '',
    summary: typeof answer?.summary === 'string' ? answer.summary : '',
  };
}

/**
 * On-demand translation of one item into the UI language; everything resets when the id changes.
 * Answers live in the query cache under the item and the language, so an answer for another item
 * or another language is never shown here, and one that arrives after unmount only fills the cache.
 */
export function useFeedItemTranslation(feedItemId: string | null | undefined): FeedItemTranslationView {
  const { language } = useTranslation();
  // The item the user asked to see translated; null while the original is shown.
  const [wantedFor, setWantedFor] = useState<string | null>(null);
  // Another item starts untranslated; its state is never shown, not even for one render.
  if (wantedFor !== null && wantedFor !== feedItemId) setWantedFor(null);
  const wanted = !!feedItemId && wantedFor === feedItemId;

  const answer = useQuery({
    queryKey: feedKeys.translation(feedItemId ?? '', language),
    queryFn: () => askTranslation(feedItemId!, language),
    enabled: wanted,
  });
  const translated = wanted ? answer.data : undefined;
  const showing = translated !== undefined;
  // A failed translation leaves the original in place without a message.
  const translating = wanted && !showing && answer.isFetching;

  const toggle = () => {
    if (!feedItemId || translating) return;
    if (showing) setWantedFor(null);
    // Asked before and failed: the query is already enabled, so only a new request asks again.
    else if (wanted) void answer.refetch();
    else setWantedFor(feedItemId);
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
