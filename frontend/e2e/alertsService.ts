// A reference service whose notifications the test raises on demand (the test
// server's control lines), and the page's realtime connection handed to it.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { WebSocket } from 'ws';
import { SERVICE_DIR, call, signInAsDemo, type DemoService } from './referenceService';

export interface ControlledService extends DemoService {
  /** Makes items arrive until one raises a notification; answers the new notification ids. */
  raise(): Promise<string[]>;
  /** Stops the service and starts it again on the same address with the same data. */
  restart(): Promise<void>;
  unreadCount(): Promise<number>;
  stop(): void;
}

function startProcess(dataDir: string, port: number): Promise<{ child: ChildProcessWithoutNullStreams; url: string }> {
  const child = spawn(
    process.execPath,
    [
      join(SERVICE_DIR, 'scripts/start-test-server.mjs'),
      '--control',
      '--port',
      String(port),
      '--data',
      dataDir,
      '--seed',
      'demo',
    ],
    { env: { ...process.env, NORVALE_QUIET: '1', NORVALE_SIMULATOR_WAKE_RATIO: '1' } },
  );
  child.stderr.on('data', (chunk: Buffer) => process.stderr.write(chunk));
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`reference service did not start: ${out}`)), 60_000);
    const onData = (chunk: Buffer) => {
      out += chunk.toString();
      const match = /NORVALE_SERVICE_URL=(\S+)/.exec(out);
      if (match) {
        clearTimeout(timer);
        child.stdout.off('data', onData);
        resolve({ child, url: match[1]! });
      }
    };
    child.stdout.on('data', onData);
    child.on('exit', (code) => reject(new Error(`reference service exited with ${code}: ${out}`)));
  });
}

function tick(child: ChildProcessWithoutNullStreams, monitorId: string): Promise<string[]> {
  return new Promise((resolve, reject) => {
    let out = '';
    const onData = (chunk: Buffer) => {
      out += chunk.toString();
      const line = out.split('\n').find((l) => l.startsWith('TICK ') || l.startsWith('ERROR '));
      if (!line) return;
      child.stdout.off('data', onData);
      if (line.startsWith('ERROR ')) reject(new Error(line));
      else resolve((JSON.parse(line.slice(5)) as { notificationIds: string[] }).notificationIds);
    };
    child.stdout.on('data', onData);
    child.stdin.write(`tick ${monitorId}\n`);
  });
}

export async function startControlledService(): Promise<ControlledService> {
  const dataDir = mkdtempSync(join(tmpdir(), 'norvale-alerts-e2e-'));
  let { child, url } = await startProcess(dataDir, 0);
  const port = Number(new URL(url).port);
  const { token, session, monitors } = await signInAsDemo(url);
  const exited = () =>
    new Promise<void>((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', () => resolve())));
  return {
    url,
    token,
    session,
    monitors,
    async raise() {
      for (let round = 0; round < 10; round += 1) {
        for (const monitor of monitors) {
          const ids = await tick(child, monitor.id);
          if (ids.length > 0) return ids;
        }
      }
      throw new Error('no notification raised after 10 rounds of arrivals');
    },
    async restart() {
      child.kill('SIGTERM');
      await exited();
      ({ child, url } = await startProcess(dataDir, port));
    },
    async unreadCount() {
      return (await call<{ count: number }>({ url, token }, 'GET', '/notifications/unread-count')).count;
    },
    stop() {
      child.kill('SIGTERM');
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/**
 * Relays the page's WebSocket to `serviceUrl` frame for frame, through the
 * test, so that it can tell whether a namespace connection is open and can keep
 * redialling while the service restarts.
 */
export async function forwardRealtime(page: Page, serviceUrl: string): Promise<{ connected: () => boolean }> {
  let open = 0;
  const wsOrigin = serviceUrl.replace(/^http/, 'ws');
  await page.routeWebSocket(
    (address) => address.href.startsWith(`${wsOrigin}/socket.io/`),
    (route) => {
      const target = route.url();
      const waiting: Array<string | Buffer> = [];
      let upstream: WebSocket | null = null;
      let counted = false;
      let closed = false;
      // The page's side is open at once; while the service restarts, keep trying
      // for a while, as a slow network would, before giving up.
      const deadline = Date.now() + 20_000;
      const end = () => {
        if (counted) open -= 1;
        counted = false;
        closed = true;
        route.close().catch(() => {});
      };
      const dial = () => {
        const socket = new WebSocket(target);
        let opened = false;
        socket.on('open', () => {
          opened = true;
          upstream = socket;
          waiting.splice(0).forEach((message) => socket.send(message));
        });
        socket.on('message', (data, binary) => {
          const text = binary ? null : data.toString();
          if (text?.startsWith('40/notifications') && !counted) {
            counted = true;
            open += 1;
          }
          route.send(text ?? (data as Buffer));
        });
        socket.on('error', () => {
          if (!opened && !closed && Date.now() < deadline) setTimeout(dial, 250);
          else if (!closed) end();
        });
        socket.on('close', () => {
          if (opened && !closed) end();
        });
      };
      dial();
      route.onMessage((message) => {
        if (upstream?.readyState === WebSocket.OPEN) upstream.send(message);
        else waiting.push(message);
      });
      route.onClose(() => {
        closed = true;
        if (counted) open -= 1;
        counted = false;
        upstream?.close();
      });
    },
  );
  return { connected: () => open > 0 };
}
