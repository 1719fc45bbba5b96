import type { DB } from './db.ts';
import type { Outbox } from './outbox.ts';
import type { Repositories } from './repositories/index.ts';
import type { CodeHasher } from './security.ts';
import type { Settings } from './settings.ts';

export interface Realtime {
  emitToUser(userId: string, event: string, payload: unknown): void;
  dropRevoked(userId: string): void;
}

export interface AppContext {
  settings: Settings;
  db: DB;
  repos: Repositories;
  hasher: CodeHasher;
  outbox: Outbox;
  realtime: Realtime;
  log(message: string): void;
}
