// Starts the service: `tsx src/main.ts [--port N] [--data DIR] [--seed demo|none]
// [--simulator-ms N] [--create-step-ms N] [--create-fail-marker TEXT] [--bench-developments N] [--ui DIR]
// [--update-dir DIR] [--update-port N] [--quiet]`. Flags override the environment.
import { startService, type RunningService } from './server.ts';
import { loadSettings, type Settings } from './settings.ts';
import { startUpdateHost, type UpdateHost } from './updateHost.ts';

function settingsFromFlags(argv: string[]): Settings {
  const overrides: Partial<Settings> = {};
  const env: Record<string, string> = {};
  const names: Record<string, string> = {
    '--port': 'NORVALE_SERVICE_PORT',
    '--data': 'NORVALE_SERVICE_DATA',
    '--seed': 'NORVALE_SEED',
    '--simulator-ms': 'NORVALE_SIMULATOR_INTERVAL_MS',
    '--create-step-ms': 'NORVALE_CREATE_STEP_MS',
    '--create-fail-marker': 'NORVALE_CREATE_FAIL_MARKER',
    '--ui': 'NORVALE_UI_DIR',
    '--bench-developments': 'NORVALE_BENCH_DEVELOPMENTS',
    '--update-dir': 'NORVALE_UPDATE_HOST_DIR',
    '--update-port': 'NORVALE_UPDATE_HOST_PORT',
  };
  for (let i = 0; i < argv.length; i += 1) {
    const flag = argv[i];
    if (flag === '--quiet') {
      overrides.quiet = true;
      continue;
    }
    const name = names[flag];
    const value = argv[i + 1];
    if (!name || value === undefined) throw new Error(`unknown or incomplete flag: ${flag}`);
    env[name] = value;
    i += 1;
  }
  return loadSettings({ ...process.env, ...env }, overrides);
}

async function main(): Promise<RunningService> {
  const settings = settingsFromFlags(process.argv.slice(2));
  // A fault in one request or timer is logged; it must not take the service down.
  process.on('uncaughtException', (error) =>
    process.stderr.write(`[service] uncaught exception: ${error.stack ?? error.message}\n`),
  );
  process.on('unhandledRejection', (reason) =>
    process.stderr.write(`[service] unhandled rejection: ${String(reason)}\n`),
  );
  const service = await startService(settings);
  // Machine-readable line for scripts that wait for readiness.
  process.stdout.write(`NORVALE_SERVICE_URL=${service.url}\n`);
  let updateHost: UpdateHost | null = null;
  if (settings.updateHostDir) {
    updateHost = await startUpdateHost(settings.updateHostDir, settings.updateHostPort);
    process.stdout.write(`NORVALE_UPDATE_ENDPOINT=${updateHost.manifestUrl}\n`);
  }
  let stopping = false;
  const stop = (signal: string) => {
    if (stopping) return;
    stopping = true;
    service.app.log(`[service] ${signal}: shutting down`);
    Promise.all([service.close(), updateHost?.close()]).then(
      () => process.exit(0),
      () => process.exit(1),
    );
  };
  process.on('SIGINT', () => stop('SIGINT'));
  process.on('SIGTERM', () => stop('SIGTERM'));
  return service;
}

/** The started service, for the test server's control lines. */
export const running: Promise<RunningService> = main().catch((error: unknown) => {
  process.stderr.write(`norvale service failed to start: ${(error as Error).message}\n`);
  process.exit(1);
});
