// Operator commands against a service's data folder (the service may be running):
//
//   npm run admin -- impersonate --user <e-mail | phone | user id> [--data DIR] [--base-url URL]
//
// prints a one-time exchange code (valid NORVALE_IMPERSONATION_TTL_MINUTES, default 10)
// and the address that opens the impersonation screen with it.
import type { AppContext } from './context.ts';
import { openDatabase } from './db.ts';
import { createImpersonationCode, findUserByEmail, findUserByPhone, getUser } from './domain/accounts.ts';
import { Outbox } from './outbox.ts';
import { createRepositories } from './repositories/index.ts';
import { CodeHasher } from './security.ts';
import { loadSettings } from './settings.ts';

function flag(args: string[], name: string): string | undefined {
  const index = args.indexOf(name);
  return index >= 0 ? args[index + 1] : undefined;
}

export function impersonate(app: AppContext, who: string): { code: string; expiresAt: string; userId: string } {
  const key = who.trim();
  const user = findUserByEmail(app, key.toLowerCase()) ?? findUserByPhone(app, key) ?? getUser(app, key);
  if (!user) throw new Error(`no user with e-mail, phone or id ${JSON.stringify(key)}`);
  return { ...createImpersonationCode(app, user.id), userId: user.id };
}

function main(): void {
  const [command, ...args] = process.argv.slice(2);
  if (command !== 'impersonate' || !flag(args, '--user')) {
    process.stderr.write('usage: admin impersonate --user <e-mail | phone | user id> [--data DIR] [--base-url URL]\n');
    process.exit(2);
  }
  const settings = loadSettings({
    ...process.env,
    ...(flag(args, '--data') ? { NORVALE_SERVICE_DATA: flag(args, '--data') } : {}),
  });
  const db = openDatabase(settings.dataDir);
  const log = (message: string) => process.stderr.write(`${message}\n`);
  const app: AppContext = {
    settings,
    db,
    repos: createRepositories(db),
    hasher: new CodeHasher(settings.dataDir),
    outbox: new Outbox(settings.dataDir, log),
    realtime: { emitToUser: () => undefined, dropRevoked: () => undefined },
    log,
  };
  try {
    const result = impersonate(app, flag(args, '--user')!);
    const base = (flag(args, '--base-url') ?? `http://127.0.0.1:${settings.port}`).replace(/\/$/, '');
    process.stdout.write(
      `code: ${result.code}\nexpires: ${result.expiresAt}\nurl: ${base}/impersonate#code=${encodeURIComponent(result.code)}\n`,
    );
  } catch (error) {
    process.stderr.write(`admin: ${(error as Error).message}\n`);
    process.exitCode = 1;
  } finally {
    db.close();
  }
}

if (process.argv[1] && /admin\.ts$/.test(process.argv[1])) main();
