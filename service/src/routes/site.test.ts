import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startTestService, type TestService } from '../testing.ts';

describe('the public site pages the client links to', () => {
  let t: TestService;
  let ui: string;
  before(async () => {
    ui = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'norvale-ui-'));
    fs.writeFileSync(path.join(ui, 'index.html'), '<!doctype html><title>Norvale UI</title>');
    t = await startTestService({ seed: 'demo', uiDir: ui });
  });
  after(async () => {
    await t.close();
    fs.rmSync(ui, { recursive: true, force: true });
  });

  async function page(urlPath: string) {
    const response = await fetch(`${t.url}${urlPath}`);
    return { status: response.status, headers: response.headers, html: await response.text() };
  }

  it('renders a report from the monitor’s own data in the report’s language', async () => {
    const cases: Array<[string, string, RegExp]> = [
      ['/r/ai-chip-export-controls', 'zh-CN', /专题报告 · 两周纵览，随专题进展刷新[\s\S]*<h2>近两周进展<\/h2>/],
      [
        '/r/ai-chip-export-controls/en',
        'en',
        /Topic report · Two-week overview[\s\S]*<h2>Developments of the last two weeks<\/h2>/,
      ],
    ];
    for (const [urlPath, lang, words] of cases) {
      const { status, headers, html } = await page(urlPath);
      assert.equal(status, 200, urlPath);
      assert.match(headers.get('content-type') ?? '', /^text\/html; charset=utf-8/);
      assert.match(headers.get('content-security-policy') ?? '', /default-src 'none'/);
      assert.match(html, new RegExp(`<html lang="${lang}">`));
      assert.match(html, /<h1>AI chip export controls<\/h1>/);
      assert.match(html, words);
      assert.match(html, /<ol class="developments">\s*<li><strong>/, 'the seeded developments are listed');
      assert.doesNotMatch(html, /<script/i);
    }
  });

  it('escapes what the data holds and answers an unknown slug with a page that says so', async () => {
    const hostile = '<img src=x onerror="alert(1)"> & co';
    t.service.app.db
      .prepare('UPDATE monitors SET title = ? WHERE public_report_slug = ?')
      .run(hostile, 'nev-price-war');
    const report = await page('/r/nev-price-war/en');
    assert.equal(report.status, 200);
    assert.ok(report.html.includes('<h1>&lt;img src=x onerror=&quot;alert(1)&quot;&gt; &amp; co</h1>'), report.html);
    assert.ok(!report.html.includes('<img'));

    const missing = await page(`/r/${encodeURIComponent('<b>nope</b>')}/en`);
    assert.equal(missing.status, 404);
    assert.match(missing.html, /<h1>Report not found<\/h1>/);
    assert.ok(missing.html.includes('“&lt;b&gt;nope&lt;/b&gt;”'));
    assert.match((await page('/r/nope')).html, /未找到专题报告/);
  });

  it('serves both legal texts in Chinese and English beside the UI’s own summary pages', async () => {
    const cases: Array<[string, string, string]> = [
      ['/legal/terms.html', 'zh-CN', '用户协议（服务条款）'],
      ['/legal/privacy.html', 'zh-CN', '隐私政策'],
      ['/legal/terms.en.html', 'en', 'Terms of Service'],
      ['/legal/privacy.en.html', 'en', 'Privacy Policy'],
    ];
    for (const [urlPath, lang, title] of cases) {
      const { status, html } = await page(urlPath);
      assert.equal(status, 200, urlPath);
      assert.match(html, new RegExp(`<html lang="${lang}">[\\s\\S]*<h1>${title.replace(/[()（）]/g, '\\$&')}</h1>`));
      assert.match(html, /2026-06-02/);
    }
    // The summary pages are the UI's routes, still answered with its document.
    for (const urlPath of ['/legal/terms', '/legal/privacy']) assert.match((await page(urlPath)).html, /Norvale UI/);
    assert.equal((await page('/legal/other.html')).status, 404);
  });
});
