export type LegalDocument = 'terms' | 'privacy';

/** The full text on the public web site: the Chinese page for any zh language, else the English one. */
export function legalFullTextUrl(siteOrigin: string, document: LegalDocument, language: string): string {
  const chinese = language.toLowerCase().startsWith('zh');
  return `${siteOrigin.replace(/\/+$/, '')}/legal/${document}${chinese ? '' : '.en'}.html`;
}
