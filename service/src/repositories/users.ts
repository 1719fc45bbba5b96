// Writes to the users table that the account routes make; reads are in domain/accounts.ts.
import type { DB } from '../db.ts';

export function usersRepository(db: DB) {
  return {
    updateProfile(id: string, fields: { username: string; timeZone: string; locale: string }): void {
      db.prepare('UPDATE users SET username = ?, time_zone = ?, locale = ? WHERE id = ?').run(fields.username, fields.timeZone, fields.locale, id);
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
