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

// Monitors, developments, gate decisions and feed items. Nested records written by the
// pipeline (a development's updates, a decision's stages and judge) pass as they are:
// the gate screens read fields of theirs that this file does not own.

const idAndNull = z.string().nullable();

export const topicScopeSchema = z.strictObject({
  focus: z.array(z.string()),
  exclude: z.array(z.string()),
  notes: z.string(),
});

export const judgeSchema = z.strictObject({ quoteMaxLength: z.number(), criteriaPrompt: z.string() });

export const monitorSchema = z.strictObject({
  id: z.string(),
  title: z.string(),
  description: z.string(),
  createStatus: z.enum(['processing', 'ready', 'failed']),
  createStep: z.string(),
  createHints: z.array(z.string()),
  createError: z.string().optional(),
  baselineStatus: z.string(),
  createdAt: z.string(),
  updatedAt: z.string(),
  subscribedAt: idAndNull,
  sourceIds: z.array(z.string()),
  metrics: z.strictObject({
    newLast24h: z.number(),
    heatIndex: z.number().nullable(),
    lastActivityAt: z.string().optional(),
  }),
  entities: z.array(z.string()),
  keywords: z.array(z.string()),
  isOfficial: z.boolean(),
  publicReportSlug: z.string(),
  publicReportGeneratedAt: z.string().optional(),
  // Official monitors carry the reader's subscription settings, own ones their push choice.
  subscriptionMuted: z.boolean().optional(),
  subscriptionPushOnDevelopmentUpdate: z.boolean().optional(),
  pushOnDevelopmentUpdate: z.boolean().optional(),
  // The detail of one monitor (GET /monitors/:id and the settings changes).
  topicScope: topicScopeSchema.optional(),
  judge: judgeSchema.optional(),
  criteriaPromptDefault: z.string().optional(),
});

export const officialEntrySchema = z.strictObject({
  id: z.string(),
  title: z.string(),
  description: z.string(),
  heatIndex: z.number().nullable(),
  newLast24h: z.number(),
  sourceCount: z.number(),
  subscribed: z.boolean(),
  subscribedAt: idAndNull,
  subscriptionMuted: z.boolean().nullable(),
  publicReportSlug: z.string(),
  publicReportGeneratedAt: idAndNull,
});

export const sourcePreviewSchema = z.strictObject({
  sourceId: z.string(),
  displayName: z.string(),
  avatarUrl: idAndNull,
});

export const developmentSchema = z.strictObject({
  id: z.string(),
  monitorId: z.string(),
  title: z.string(),
  summary: z.string(),
  timelineAt: idAndNull,
  occurredAt: idAndNull,
  lastMeaningfulAt: idAndNull,
  createdAt: z.string(),
  lifecycleStage: idAndNull,
  updates: z.array(z.unknown()),
  evidenceItemIds: z.array(z.string()),
  primaryEvidenceItemId: idAndNull,
  primarySourceDisplayName: z.string(),
  primarySourceAvatarUrl: idAndNull,
  sourcePreviews: z.array(sourcePreviewSchema),
});

export const decisionSchema = z.strictObject({
  id: z.string(),
  monitorId: z.string(),
  feedItemId: idAndNull,
  alertId: z.string().optional(),
  createdAt: z.string(),
  itemTitle: z.string(),
  summaryReason: z.string(),
  finalAction: z.string(),
  sourceDisplayName: z.string(),
  sourceAvatarUrl: idAndNull,
  stages: z.array(z.unknown()),
  llm: z.unknown().optional(),
});

export const feedItemSchema = z.strictObject({
  id: z.string(),
  title: z.string(),
  summary: idAndNull,
  publishedAt: idAndNull,
  link: idAndNull,
  sourceDisplayName: idAndNull,
  sourceAvatarUrl: idAndNull,
  monitorId: z.string(),
  monitorTitle: z.string(),
  relevanceScore: z.number().nullable(),
  clusterId: idAndNull,
  clusterItemCount: z.number(),
  clusterSourceCount: z.number(),
  social: z.strictObject({ contentRole: z.string() }).nullable(),
});

/** One page of a list, with the count of all its pages' entries. */
export const pageOf = <T extends z.ZodType>(item: T) =>
  z.strictObject({ items: z.array(item), total: z.number(), page: z.number(), pageSize: z.number() });
