import { buildSettings, publicSiteLabel } from '@/api';
import { cn, focusRing } from '@/kit';
import { useTranslation, type TranslationKey } from '@/i18n';
import { legalFullTextUrl, type LegalDocument } from './legal';

const TEXTS: Record<LegalDocument, { title: TranslationKey; body: TranslationKey; viewFull: TranslationKey }> = {
  terms: {
    title: 'legal.termsTitle',
    body: 'legal.termsBody',
    viewFull: 'legal.termsViewFull',
  },
  privacy: {
    title: 'legal.privacyTitle',
    body: 'legal.privacyBody',
    viewFull: 'legal.privacyViewFull',
  },
};

function LegalPage({ document }: { document: LegalDocument }) {
  const { t, language } = useTranslation();
  const texts = TEXTS[document];
  return (
    <main className="tex-linen min-h-screen px-6 py-12">
      <article className="mx-auto max-w-[48rem] space-y-4 text-sm text-vale-muted">
        <h1 className="font-serif text-2xl font-semibold text-vale-text">{t(texts.title)}</h1>
        <div className="space-y-1 text-xs">
          <p>{t('legal.effectiveDate')}</p>
          <p>{t('legal.summaryNote', { site: publicSiteLabel() })}</p>
        </div>
        <p className="leading-relaxed">{t(texts.body)}</p>
        <p>
          <a
            href={legalFullTextUrl(buildSettings.publicSiteOrigin, document, language)}
            target="_blank"
            rel="noopener noreferrer"
            className={cn('rounded-sm font-medium text-vale-accent underline underline-offset-2', focusRing)}
          >
            {t(texts.viewFull)}
          </a>
        </p>
      </article>
    </main>
  );
}

export function TermsPage() {
  return <LegalPage document="terms" />;
}

export function PrivacyPage() {
  return <LegalPage document="privacy" />;
}
