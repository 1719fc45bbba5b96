// Renders the icon artwork (SVG) to PNG in Debian's Chromium and writes the
// favicons and app icons into public/. Run by make-icons.sh.
import { chromium } from 'playwright-core';
import { readFileSync, writeFileSync } from 'node:fs';

const [svgPath, ...targets] = process.argv.slice(2); // targets: size:path
const svg = readFileSync(svgPath, 'utf8');
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const page = await browser.newPage();
  for (const target of targets) {
    const [size, out] = target.split(':');
    const px = Number(size);
    await page.setViewportSize({ width: px, height: px });
    const url = `data:image/svg+xml;base64,${Buffer.from(svg).toString('base64')}`;
    await page.setContent(
      `<html><body style="margin:0;background:transparent"><img src="${url}" width="${px}" height="${px}" style="display:block"></body></html>`,
    );
    await page.locator('img').evaluate((img) => img.decode());
    writeFileSync(out, await page.screenshot({ omitBackground: true, clip: { x: 0, y: 0, width: px, height: px } }));
  }
} finally {
  await browser.close();
}
