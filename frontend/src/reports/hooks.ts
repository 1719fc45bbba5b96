import { useCallback, useState, useSyncExternalStore } from 'react';
import { useTranslation } from '@/i18n';
import {
  isReportUnseen,
  markReportSeen,
  REPORT_SEEN_EVENT,
  REPORT_SEEN_PREFIX,
  reportLanguage,
  type ReportLanguage,
} from './seen';

let version = 0;
const listeners = new Set<() => void>();

function bump() {
  version += 1;
  for (const listener of listeners) listener();
}

function onStorage(event: StorageEvent) {
  // A null key is a cleared storage, which forgets every report too.
  if (event.key === null || event.key.startsWith(REPORT_SEEN_PREFIX)) bump();
}

function subscribe(listener: () => void): () => void {
  if (listeners.size === 0) {
    window.addEventListener(REPORT_SEEN_EVENT, bump);
    window.addEventListener('storage', onStorage);
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) {
      window.removeEventListener(REPORT_SEEN_EVENT, bump);
      window.removeEventListener('storage', onStorage);
    }
  };
}

/** Rises on every change of the seen memory, in this window or another, so lists re-sort. */
export function useReportSeenVersion(): number {
  return useSyncExternalStore(
    subscribe,
    () => version,
    () => version,
  );
}

/** The report language of the language the screens show. */
export function useReportLanguage(): ReportLanguage {
  return reportLanguage(useTranslation().language);
}

export interface ReportSeen {
  unseen: boolean;
  markSeen: () => void;
}

export function useReportSeen(
  slug: string,
  language: ReportLanguage,
  generatedAt: string | null | undefined,
): ReportSeen {
  useReportSeenVersion();
  // Storage may refuse the write; the link that was clicked still drops its mark.
  const identity = `${slug.trim()}\u0000${language}\u0000${generatedAt ?? ''}`;
  const [clearedFor, setClearedFor] = useState<string | null>(null);
  const unseen = clearedFor !== identity && isReportUnseen(slug, language, generatedAt);
  const markSeen = useCallback(() => {
    setClearedFor(identity);
    markReportSeen(slug, language, generatedAt);
  }, [identity, slug, language, generatedAt]);
  return { unseen, markSeen };
}
