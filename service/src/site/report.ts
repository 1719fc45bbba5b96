// A monitor's public topic report: the last two weeks of its developments, with
// the weekly brief's verdict, rendered from the service's own data. The page's own
// words follow the report's language; what the monitor holds is shown as written.
import type { AppContext } from '../context.ts';
import { escapeHtml, renderPage, type SiteLanguage } from './page.ts';

const REPORT_WINDOW_MS = 14 * 24 * 3600_000;

const WORDS = {
  en: {
    kicker: 'Topic report',
    window: 'Two-week overview, refreshed as the topic moves',
    updated: 'Updated',
    change: 'This week',
    developments: 'Developments of the last two weeks',
    none: 'Nothing moved on this topic in the last two weeks.',
    lastMoved: 'Last moved',
    changeTypes: {
      escalation: 'Escalation',
      de_escalation: 'De-escalation',
      new_development: 'New development',
      no_change: 'No change',
    },
    notFoundTitle: 'Report not found',
    notFound: (slug: string) => `There is no topic report named “${slug}”.`,
  },
  'zh-CN': {
    kicker: '专题报告',
    window: '两周纵览，随专题进展刷新',
    updated: '更新于',
    change: '本周态势',
    developments: '近两周进展',
    none: '近两周该专题没有新的进展。',
    lastMoved: '最近更新',
    changeTypes: { escalation: '升级', de_escalation: '缓和', new_development: '新进展', no_change: '无变化' },
    notFoundTitle: '未找到专题报告',
    notFound: (slug: string) => `没有名为“${slug}”的专题报告。`,
  },
} as const;

/** A time as the site shows it to readers anywhere: minutes, in UTC, said so. */
function siteTime(iso: string | null): string {
  const time = iso ? new Date(iso) : null;
  if (!time || Number.isNaN(time.getTime())) return '';
  return `${time.toISOString().slice(0, 16).replace('T', ' ')} UTC`;
}

export type ReportPage = { status: 200 | 404; html: string };

export function renderReportPage(app: AppContext, slug: string, language: SiteLanguage, now = new Date()): ReportPage {
  const words = WORDS[language];
  const trimmed = slug.trim();
  const monitor = trimmed ? app.repos.monitors.findByReportSlug(trimmed) : undefined;
  if (!monitor) {
    return {
      status: 404,
      html: renderPage(
        language,
        words.notFoundTitle,
        `<h1>${escapeHtml(words.notFoundTitle)}</h1>\n<p>${escapeHtml(words.notFound(trimmed))}</p>`,
      ),
    };
  }
  const brief = app.repos.briefs.find(monitor.id);
  const from = new Date(now.getTime() - REPORT_WINDOW_MS).toISOString();
  const developments = app.repos.developments.movedBetween(monitor.id, from, now.toISOString());
  const changeType = brief ? (words.changeTypes as Record<string, string>)[brief.change_type] : undefined;
  const updated = siteTime(monitor.public_report_generated_at);

  const parts = [
    `<p class="meta">${escapeHtml(words.kicker)} · ${escapeHtml(words.window)}</p>`,
    `<h1>${escapeHtml(monitor.title)}</h1>`,
    monitor.description ? `<p>${escapeHtml(monitor.description)}</p>` : '',
    updated ? `<p class="meta">${escapeHtml(words.updated)} ${escapeHtml(updated)}</p>` : '',
    changeType ? `<p><strong>${escapeHtml(words.change)}</strong>: ${escapeHtml(changeType)}</p>` : '',
    `<h2>${escapeHtml(words.developments)}</h2>`,
    developments.length === 0
      ? `<p>${escapeHtml(words.none)}</p>`
      : `<ol class="developments">\n${developments
          .map(
            (d) =>
              `<li><strong>${escapeHtml(d.title)}</strong>${d.summary ? `<br>${escapeHtml(d.summary)}` : ''}` +
              `<br><span class="meta">${escapeHtml(words.lastMoved)} ${escapeHtml(siteTime(d.last_meaningful_at))}</span></li>`,
          )
          .join('\n')}\n</ol>`,
  ];
  return { status: 200, html: renderPage(language, monitor.title, parts.filter(Boolean).join('\n')) };
}
