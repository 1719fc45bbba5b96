import fs from 'node:fs';
import path from 'node:path';
import Database from 'better-sqlite3';

export type DB = Database.Database;

const SCHEMA = `
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  email TEXT UNIQUE,
  phone TEXT UNIQUE,
  username TEXT NOT NULL,
  password_hash TEXT,
  role TEXT NOT NULL DEFAULT 'user',
  time_zone TEXT NOT NULL,
  locale TEXT NOT NULL,
  official_onboarding_skipped INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS tokens_user ON tokens(user_id);
CREATE TABLE IF NOT EXISTS codes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  purpose TEXT NOT NULL,
  target TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  consumed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS codes_target ON codes(purpose, target);
CREATE TABLE IF NOT EXISTS login_failures (
  account TEXT NOT NULL,
  at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS login_failures_account ON login_failures(account);
CREATE TABLE IF NOT EXISTS client_hits (
  bucket TEXT NOT NULL,
  client TEXT NOT NULL,
  at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS client_hits_key ON client_hits(bucket, client, at);
CREATE TABLE IF NOT EXISTS impersonation_codes (
  hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  used_at TEXT
);
CREATE TABLE IF NOT EXISTS monitors (
  id TEXT PRIMARY KEY,
  owner_id TEXT REFERENCES users(id) ON DELETE CASCADE,
  is_official INTEGER NOT NULL DEFAULT 0,
  topic TEXT NOT NULL,
  lang TEXT NOT NULL,
  title TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  create_status TEXT NOT NULL,
  create_step TEXT NOT NULL,
  create_error TEXT,
  create_hints TEXT NOT NULL DEFAULT '[]',
  create_started_at TEXT NOT NULL,
  baseline_status TEXT NOT NULL DEFAULT 'pending',
  baseline_done_at TEXT,
  source_ids TEXT NOT NULL DEFAULT '[]',
  entities TEXT NOT NULL DEFAULT '[]',
  keywords TEXT NOT NULL DEFAULT '[]',
  topic_scope TEXT NOT NULL DEFAULT '{"focus":[],"exclude":[],"notes":""}',
  judge TEXT NOT NULL DEFAULT '{"quoteMaxLength":4000,"criteriaPrompt":""}',
  criteria_prompt_default TEXT NOT NULL DEFAULT '',
  push_on_update INTEGER NOT NULL DEFAULT 0,
  public_report_slug TEXT,
  public_report_generated_at TEXT,
  story TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS monitors_owner ON monitors(owner_id);
CREATE TABLE IF NOT EXISTS subscriptions (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  monitor_id TEXT NOT NULL REFERENCES monitors(id) ON DELETE CASCADE,
  subscribed_at TEXT NOT NULL,
  muted INTEGER NOT NULL DEFAULT 0,
  push_on_update INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, monitor_id)
);
CREATE TABLE IF NOT EXISTS feed_items (
  id TEXT PRIMARY KEY,
  monitor_id TEXT NOT NULL REFERENCES monitors(id) ON DELETE CASCADE,
  source_id TEXT NOT NULL,
  title TEXT NOT NULL,
  summary TEXT,
  title_en TEXT,
  summary_en TEXT,
  title_zh TEXT,
  summary_zh TEXT,
  published_at TEXT,
  link TEXT,
  relevance_score REAL,
  cluster_id TEXT,
  content_role TEXT,
  matched INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS feed_items_monitor ON feed_items(monitor_id, published_at);
CREATE INDEX IF NOT EXISTS feed_items_cluster ON feed_items(monitor_id, cluster_id);
CREATE TABLE IF NOT EXISTS developments (
  id TEXT PRIMARY KEY,
  monitor_id TEXT NOT NULL REFERENCES monitors(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  summary TEXT,
  timeline_at TEXT,
  occurred_at TEXT,
  last_meaningful_at TEXT,
  created_at TEXT NOT NULL,
  lifecycle_stage TEXT,
  updates TEXT NOT NULL DEFAULT '[]',
  evidence_item_ids TEXT NOT NULL DEFAULT '[]',
  primary_evidence_item_id TEXT,
  primary_source_id TEXT
);
CREATE INDEX IF NOT EXISTS developments_monitor ON developments(monitor_id);
CREATE TABLE IF NOT EXISTS gate_decisions (
  id TEXT PRIMARY KEY,
  monitor_id TEXT NOT NULL REFERENCES monitors(id) ON DELETE CASCADE,
  feed_item_id TEXT,
  alert_id TEXT,
  created_at TEXT NOT NULL,
  item_title TEXT,
  summary_reason TEXT,
  final_action TEXT NOT NULL,
  source_id TEXT,
  stages TEXT NOT NULL DEFAULT '[]',
  llm TEXT
);
CREATE INDEX IF NOT EXISTS gate_decisions_monitor ON gate_decisions(monitor_id, created_at);
CREATE TABLE IF NOT EXISTS alerts (
  id TEXT PRIMARY KEY,
  monitor_id TEXT NOT NULL REFERENCES monitors(id) ON DELETE CASCADE,
  decision_id TEXT,
  development_id TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS briefs (
  monitor_id TEXT PRIMARY KEY REFERENCES monitors(id) ON DELETE CASCADE,
  run_id TEXT NOT NULL,
  completed_at TEXT NOT NULL,
  change_type TEXT NOT NULL,
  key_changes TEXT NOT NULL DEFAULT '[]',
  period_key TEXT NOT NULL,
  window_label TEXT NOT NULL,
  paragraphs TEXT NOT NULL DEFAULT '[]',
  last_activity_at TEXT
);
CREATE TABLE IF NOT EXISTS notifications (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  monitor_id TEXT NOT NULL DEFAULT '',
  monitor_title TEXT NOT NULL DEFAULT '',
  title TEXT NOT NULL DEFAULT '',
  body TEXT NOT NULL DEFAULT '',
  alert_id TEXT NOT NULL DEFAULT '',
  development_id TEXT,
  development_event TEXT NOT NULL DEFAULT 'created',
  notification_kind TEXT NOT NULL DEFAULT 'development',
  read_at TEXT,
  created_at TEXT NOT NULL,
  source_id TEXT,
  feed_item_id TEXT,
  link TEXT,
  urgency_score REAL,
  reason_code TEXT,
  severity TEXT NOT NULL DEFAULT 'info'
);
CREATE INDEX IF NOT EXISTS notifications_user ON notifications(user_id, created_at);
CREATE TABLE IF NOT EXISTS devices (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_id TEXT NOT NULL,
  platform TEXT NOT NULL,
  channel TEXT NOT NULL,
  app_version TEXT NOT NULL,
  os_version TEXT NOT NULL,
  notification_enabled INTEGER NOT NULL,
  registered_at TEXT NOT NULL,
  last_seen_at TEXT NOT NULL,
  PRIMARY KEY (user_id, device_id)
);
CREATE TABLE IF NOT EXISTS feedback (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  monitor_id TEXT NOT NULL,
  fingerprint TEXT NOT NULL,
  payload TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS feedback_fingerprint ON feedback(user_id, fingerprint);
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
`;

export function openDatabase(dataDir: string): DB {
  fs.mkdirSync(dataDir, { recursive: true });
  const db = new Database(path.join(dataDir, 'norvale.sqlite'));
  db.pragma('journal_mode = WAL');
  db.pragma('foreign_keys = ON');
  db.pragma('busy_timeout = 5000');
  db.exec(SCHEMA);
  return db;
}

export function parseJson<T>(text: string | null | undefined, fallback: T): T {
  if (text === null || text === undefined) return fallback;
  try {
    return JSON.parse(text) as T;
  } catch {
    return fallback;
  }
}
