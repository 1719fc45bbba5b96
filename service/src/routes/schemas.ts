// Shapes of the answers shared by several routes files. Strict: a field the handler adds
// without the schema knowing fails the tests rather than leaving the wire unnoticed.
import { z } from 'zod';

export const userSchema = z.strictObject({
  id: z.string(),
  _id: z.string(),
  email: z.string().optional(),
  phone: z.string().optional(),
  username: z.string(),
  role: z.string(),
  timeZone: z.string(),
  locale: z.string(),
});

export const profileSchema = userSchema.extend({ officialOnboardingSkipped: z.boolean() });

export const signInSchema = z.strictObject({ access_token: z.string(), user: userSchema });

export const sentSchema = z.strictObject({ sent: z.boolean() });
