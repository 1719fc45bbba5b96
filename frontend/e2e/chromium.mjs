// How Debian's Chromium is started for the browser tests and the benchmarks:
// never a downloaded browser. Playwright already gives every launch a fresh
// temporary profile (it refuses an explicit --user-data-dir), and runs without
// the sandbox, which is what lets the tests run as root.
export const chromiumLaunchOptions = {
  executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
  headless: true,
  chromiumSandbox: false,
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
};
