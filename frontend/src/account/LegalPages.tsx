import { Link, useLocation, useNavigate } from 'react-router-dom';
import { buildSettings, publicSiteLabel } from '@/api';
import { useSession } from '@/session';
import { cn, focusRing } from '@/kit';
import { useTranslation, type TranslationKey } from '@/i18n';
import { legalFullTextUrl, type LegalDocument } from './legal';
import { paths } from '@/paths';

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

/**
 * Back to where the reader came from (the sign-in or registration form, the
 * profile); opened directly, to the start screen of the session.
 */
function BackLink() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { key } = useLocation();
  const signedIn = useSession((s) => Boolean(s.token));
  const cameFromApp = key !== 'default';
  return (
    <Link
      to={signedIn ? paths.home : paths.login}
      onClick={(event) => {
        if (!cameFromApp) return;
        event.preventDefault();
        void navigate(-1);
      }}
      className={cn('inline-block rounded-sm text-sm text-vale-muted hover:text-vale-text', focusRing)}
    >
      {'← '}
      {t('common.back')}
    </Link>
  );
}

function LegalPage({ document }: { document: LegalDocument }) {
  const { t, language } = useTranslation();
  const texts = TEXTS[document];
  return (
    <main className="tex-linen min-h-screen px-6 py-12">
      <article className="mx-auto max-w-[48rem] space-y-4 text-sm text-vale-muted">
        <BackLink />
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
