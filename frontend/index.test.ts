import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

// The document's own inline scripts, run as the page runs them: in order,
// before the bundle.
const html = readFileSync(path.join(__dirname, 'index.html'), 'utf8');
const inlineScripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((match) => match[1]);

function startDocument() {
  document.head.innerHTML = '<meta name="theme-color" content="#bdbab3">';
  for (const script of inlineScripts) new Function(script)();
  return [...document.head.querySelectorAll('link')].map((link) => `${link.rel} ${link.href}`);
}

describe('index.html web fonts', () => {
  afterEach(() => {
    delete window.__NORVALE__;
  });

  it('asks the web-font service for Noto Sans SC and Noto Serif SC in a browser', () => {
    const links = startDocument();
    expect(links).toContain('preconnect https://fonts.googleapis.com/');
    expect(links).toContain('preconnect https://fonts.gstatic.com/');
    const sheet = links.find((link) => link.startsWith('stylesheet https://fonts.googleapis.com/css2?'));
    expect(sheet).toMatch(
      /family=Noto\+Sans\+SC:wght@400;500;700&family=Noto\+Serif\+SC:wght@400;500;600;700&display=swap$/,
    );
  });

  it('adds nothing from another host inside the shell, whose bridge exists before the document runs', () => {
    window.__NORVALE__ = { invoke: () => Promise.resolve(null), listen: () => Promise.resolve(() => {}) };
    expect(startDocument()).toEqual([]);
    expect(html).not.toMatch(/<link[^>]+https?:\/\//);
  });
});
