import { useCallback, useEffect, useRef, useState } from 'react';
import type { TranslationKey } from '@/i18n';
import { getFeedItemTranslation } from './model';

interface TranslationState {
  id: string | null | undefined;
  showTranslation: boolean;
  translating: boolean;
  title: string;
  summary: string;
}

const initial = (id: string | null | undefined): TranslationState => ({
  id,
  showTranslation: false,
  translating: false,
  title: '',
  summary: '',
});

export interface FeedItemTranslationView {
  showTranslation: boolean;
  translating: boolean;
  toggle: () => void;
  title: (original: string) => string;
  summary: (original: string) => string;
  /** Label, tooltip and accessible name of the toggle. */
  labelKey: TranslationKey;
}

/** On-demand translation of one item into the UI language; everything resets when the id changes. */
export function useFeedItemTranslation(feedItemId: string | null | undefined): FeedItemTranslationView {
  const [state, setState] = useState<TranslationState>(() => initial(feedItemId));
  // Another item starts untranslated; its state is never shown, not even for one render.
  if (state.id !== feedItemId) setState(initial(feedItemId));
  const current = state.id === feedItemId ? state : initial(feedItemId);
  const latestId = useRef(feedItemId);
  const request = useRef(0);

  useEffect(() => {
    latestId.current = feedItemId;
    request.current += 1;
  }, [feedItemId]);

  const toggle = useCallback(() => {
    if (!feedItemId) return;
    if (current.showTranslation) {
      setState((s) => ({ ...s, showTranslation: false }));
      return;
    }
    if (current.translating) return;
    const ticket = ++request.current;
    setState({ ...current, id: feedItemId, translating: true });
    const settle = (next: Partial<TranslationState>) => {
      if (latestId.current !== feedItemId || request.current !== ticket) return;
      setState((s) => (s.id === feedItemId ? { ...s, ...next, translating: false } : s));
    };
    getFeedItemTranslation(feedItemId).then(
      (answer) =>
        settle({
          showTranslation: true,
          title: typeof answer?.title === 'string' ? answer.title : '',
          summary: typeof answer?.summary === 'string' ? answer.summary : '',
        }),
      // A failed translation leaves the original in place without a message.
      () => settle({}),
    );
  }, [feedItemId, current]);

  const showing = current.showTranslation;
  return {
    showTranslation: showing,
    translating: current.translating,
    toggle,
    title: (original) => (showing && current.title.trim() ? current.title : original),
    summary: (original) => (showing && current.summary.trim() ? current.summary : original),
    labelKey: current.translating ? 'feed.translating' : showing ? 'feed.showOriginal' : 'feed.translate',
  };
}
