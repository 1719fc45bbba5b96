import { X } from 'lucide-react';
import { useEffect, useId, useRef } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation, type TranslationKey } from '@/i18n';
import { IconButton, useEscape, useModalFocus, useScrollLock } from '@/kit';
import type { SettingsTab } from './logic';

const SECTIONS: ReadonlyArray<{
  id: SettingsTab;
  title: TranslationKey;
  what: TranslationKey;
  how: TranslationKey;
  example: TranslationKey;
}> = [
  {
    id: 'scope',
    title: 'monitors.settingsHelp.scopeTitle',
    what: 'monitors.settingsHelp.scopeWhat',
    how: 'monitors.settingsHelp.scopeHow',
    example: 'monitors.settingsHelp.scopeExample',
  },
  {
    id: 'match',
    title: 'monitors.settingsHelp.matchTitle',
    what: 'monitors.settingsHelp.matchWhat',
    how: 'monitors.settingsHelp.matchHow',
    example: 'monitors.settingsHelp.matchExample',
  },
];

/** Gives the dialog time to be laid out before it scrolls to the section asked for. */
const SCROLL_DELAY_MS = 50;

export interface SettingsHelpDialogProps {
  open: boolean;
  section: SettingsTab;
  onClose: () => void;
}

export function SettingsHelpDialog({ open, section, onClose }: SettingsHelpDialogProps) {
  if (!open) return null;
  return <OpenHelp section={section} onClose={onClose} />;
}

function OpenHelp({ section, onClose }: { section: SettingsTab; onClose: () => void }) {
  const { t } = useTranslation();
  const headingId = useId();
  const panelRef = useRef<HTMLDivElement>(null);
  const sectionRefs = useRef(new Map<SettingsTab, HTMLElement>());
  useScrollLock(true);
  useEscape(true, onClose);
  useModalFocus(true, panelRef);

  useEffect(() => {
    const timer = setTimeout(() => {
      sectionRefs.current.get(section)?.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
    }, SCROLL_DELAY_MS);
    return () => clearTimeout(timer);
  }, [section]);

  return createPortal(
    <div className="fixed inset-0 z-[56] flex items-center justify-center p-4">
      <div
        aria-hidden="true"
        onClick={onClose}
        className="absolute inset-0 bg-vale-bg/80 backdrop-blur-sm"
        data-testid="help-backdrop"
      />
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        tabIndex={-1}
        className="tex-paper relative flex max-h-[80vh] w-full max-w-lg flex-col rounded-md shadow-2xl outline-none"
      >
        <header className="flex items-center gap-3 border-b border-vale-border/30 px-6 py-4">
          <h2 id={headingId} className="flex-1 font-serif text-lg font-semibold text-vale-text">
            {t('monitors.settingsHelp.title')}
          </h2>
          <IconButton label={t('common.close')} icon={<X size={16} aria-hidden="true" />} onClick={onClose} />
        </header>
        <div className="flex flex-col gap-6 overflow-y-auto px-6 py-5">
          {SECTIONS.map((entry) => (
            <section
              key={entry.id}
              data-help-section={entry.id}
              ref={(node) => {
                if (node) sectionRefs.current.set(entry.id, node);
                else sectionRefs.current.delete(entry.id);
              }}
              className="scroll-mt-4"
            >
              <h3 className="font-serif text-base font-semibold text-vale-text">{t(entry.title)}</h3>
              <p className="mt-2 text-sm text-vale-text">{t(entry.what)}</p>
              <p className="mt-2 text-sm text-vale-muted">{t(entry.how)}</p>
              <p className="mt-2 rounded-sm bg-vale-surface-high/40 px-3 py-2 text-xs text-vale-muted">
                {t(entry.example)}
              </p>
            </section>
          ))}
        </div>
      </div>
    </div>,
    document.body,
  );
}
