// The public site's pages as the reference service serves them: plain documents
// rendered on the server, with no script. Every text that comes from data goes
// through `escapeHtml`, and the answer forbids scripts and outside resources, so a
// title written by a user can never run in the page.
import escapeHtml from 'escape-html';

export type SiteLanguage = 'zh-CN' | 'en';

/** What the site's pages answer with besides the document. */
export const SITE_HEADERS = {
  'content-type': 'text/html; charset=utf-8',
  'content-security-policy':
    "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'",
  'x-content-type-options': 'nosniff',
  'referrer-policy': 'no-referrer',
} as const;

const STYLE = `
body { margin: 0; background: #f7f0e2; color: #2b1810; font: 16px/1.6 "Noto Serif SC", Georgia, serif; }
main { max-width: 46rem; margin: 0 auto; padding: 2.5rem 1.25rem 4rem; }
header.site { border-bottom: 1px solid #3a241633; margin-bottom: 1.5rem; padding-bottom: .75rem; font-size: .85rem; letter-spacing: .08em; }
h1 { font-size: 1.9rem; line-height: 1.25; margin: 0 0 .5rem; }
h2 { font-size: 1.2rem; margin: 2rem 0 .5rem; }
.meta { color: #6b5443; font-size: .85rem; }
ol.developments { padding-left: 1.25rem; }
ol.developments li { margin: 0 0 1rem; }
footer { margin-top: 3rem; color: #6b5443; font-size: .8rem; }
`;

/** A complete document; `body` is markup the caller built from escaped parts. */
export function renderPage(language: SiteLanguage, title: string, body: string): string {
  const brand = language === 'zh-CN' ? 'Norvale 溯衡' : 'Norvale';
  const motto = language === 'zh-CN' ? '绝大多数，与你无关' : 'Most of it has nothing to do with you';
  return `<!doctype html>
<html lang="${language}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)} · ${escapeHtml(brand)}</title>
<style>${STYLE}</style>
</head>
<body>
<main>
<header class="site">${escapeHtml(brand)}</header>
${body}
<footer>${escapeHtml(brand)} · ${escapeHtml(motto)}</footer>
</main>
</body>
</html>
`;
}

export { escapeHtml };
