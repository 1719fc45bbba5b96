// The public web site's pages that the client links to, served by the reference
// service so that every link under `make run` lands on a real page: topic reports
// under `/r/<slug>` (Chinese) and `/r/<slug>/en` (English), and the full legal texts.
import type { FastifyReply } from 'fastify';
import type { RoutesPlugin } from '../http.ts';
import { renderLegalPage, type LegalDocument } from '../site/legal.ts';
import { SITE_HEADERS, type SiteLanguage } from '../site/page.ts';
import { renderReportPage } from '../site/report.ts';

const LEGAL_PAGES: Record<string, [LegalDocument, SiteLanguage]> = {
  'terms.html': ['terms', 'zh-CN'],
  'privacy.html': ['privacy', 'zh-CN'],
  'terms.en.html': ['terms', 'en'],
  'privacy.en.html': ['privacy', 'en'],
};

function sendPage(reply: FastifyReply, status: number, html: string) {
  return reply.code(status).headers(SITE_HEADERS).send(html);
}

export const siteRoutes: RoutesPlugin = async (fastify, { app }) => {
  fastify.get<{ Params: { slug: string } }>('/r/:slug', (req, reply) => {
    const page = renderReportPage(app, req.params.slug, 'zh-CN');
    return sendPage(reply, page.status, page.html);
  });

  fastify.get<{ Params: { slug: string } }>('/r/:slug/en', (req, reply) => {
    const page = renderReportPage(app, req.params.slug, 'en');
    return sendPage(reply, page.status, page.html);
  });

  // One route per text: `/legal/terms` without an extension is the UI's own summary page.
  for (const [file, [document, language]] of Object.entries(LEGAL_PAGES)) {
    fastify.get(`/legal/${file}`, (_req, reply) => sendPage(reply, 200, renderLegalPage(document, language)));
  }
};
