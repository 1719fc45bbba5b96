// The users table: accounts, found by id, e-mail or phone.
import type { DB } from '../db.ts';

export interface UserRow {
  id: string;
  email: string | null;
  phone: string | null;
  username: string;
  password_hash: string | null;
  role: string;
  time_zone: string;
  locale: string;
  official_onboarding_skipped: number;
  created_at: string;
}

export function usersRepository(db: DB) {
  return {
    find(id: string): UserRow | undefined {
      return db.prepare('SELECT * FROM users WHERE id = ?').get(id) as UserRow | undefined;
    },
    findByEmail(email: string): UserRow | undefined {
      return db.prepare('SELECT * FROM users WHERE email = ?').get(email) as UserRow | undefined;
    },
    findByPhone(phone: string): UserRow | undefined {
      return db.prepare('SELECT * FROM users WHERE phone = ?').get(phone) as UserRow | undefined;
    },
    count(): number {
      return (db.prepare('SELECT COUNT(*) AS n FROM users').get() as { n: number }).n;
    },
    insert(row: Omit<UserRow, 'official_onboarding_skipped'>): void {
      db.prepare(
        `INSERT INTO users (id, email, phone, username, password_hash, role, time_zone, locale, created_at)
         VALUES (@id, @email, @phone, @username, @password_hash, @role, @time_zone, @locale, @created_at)`,
      ).run(row);
    },
    updateProfile(id: string, fields: { username: string; timeZone: string; locale: string }): void {
      db.prepare('UPDATE users SET username = ?, time_zone = ?, locale = ? WHERE id = ?').run(
        fields.username,
        fields.timeZone,
        fields.locale,
        id,
      );
    },
    setPasswordHash(id: string, hash: string): void {
      db.prepare('UPDATE users SET password_hash = ? WHERE id = ?').run(hash, id);
    },
    setPhone(id: string, phone: string): void {
      db.prepare('UPDATE users SET phone = ? WHERE id = ?').run(phone, id);
    },
    setEmail(id: string, email: string): void {
      db.prepare('UPDATE users SET email = ? WHERE id = ?').run(email, id);
    },
    skipOfficialOnboarding(id: string): void {
      db.prepare('UPDATE users SET official_onboarding_skipped = 1 WHERE id = ?').run(id);
    },
  };
}
