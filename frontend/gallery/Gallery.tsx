import '@/theme';
import { ConfirmProvider, TransientNotice } from '@/kit';
import {
  BottomSelect,
  ButtonsSection,
  DisplaySection,
  FieldsSection,
  OverlaysSection,
  SwitchesSection,
} from './KitSections';
import { StudySection } from './StudySection';
import { ThemeSection } from './ThemeSection';

/** Every piece of the theme and the kit in its states, for review and browser tests. */
export function Gallery() {
  return (
    <ConfirmProvider>
      <div className="tex-linen min-h-screen">
        <header className="tex-wood flex items-center gap-3 px-6 py-4 shadow-[inset_-6px_0_12px_-6px_rgb(0_0_0/0.5)]">
          <img src="/mark.svg" alt="" width={24} height={24} />
          <h1 className="brand-lockup text-xl font-semibold text-[#f3ead4]">Norvale component gallery</h1>
        </header>
        <main className="mx-auto grid max-w-5xl gap-6 p-6">
          <StudySection />
          <ThemeSection />
          <ButtonsSection />
          <FieldsSection />
          <SwitchesSection />
          <DisplaySection />
          <OverlaysSection />
        </main>
        <footer className="tex-shelf px-6 py-3">
          <div className="mx-auto max-w-5xl rounded-md bg-vale-surface/90 px-3 py-2">
            <BottomSelect />
          </div>
        </footer>
      </div>
      <TransientNotice />
    </ConfirmProvider>
  );
}
