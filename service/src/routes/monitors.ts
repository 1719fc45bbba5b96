import { z } from 'zod';
import { parseJson } from '../db.ts';
import { idParam, intQuery, route, type RoutesPlugin } from '../http.ts';
import { badRequest, notFound } from '../errors.ts';
import { advanceCreation, createMonitor, TOPIC_NOT_MEANINGFUL } from '../domain/creation.ts';
import { isMeaningfulTopic } from '../domain/content.ts';
import {
  getMonitorRow,
  getSubscription,
  monitorRecord,
  officialEntry,
  readableMonitor,
  userMonitorIds,
  writableMonitor,
  type MonitorRow,
} from '../domain/monitors.ts';
import { decisionRecord, developmentRecord, sourcePreviews, type DecisionRow, type DevelopmentRow } from '../domain/records.ts';

const MAX_OWN_MONITORS = 50;

const hours = intQuery(1, 24 * 366);
const windowQuery = z.object({ recentHours: hours.optional() });
const pageQuery = {
  page: intQuery(1, 100_000).optional(),
  pageSize: intQuery(1, 100).optional(),
  recentHours: hours.optional(),
};
const idParams = z.object({ id: idParam });

const tagList = z
  .array(z.string().max(200, 'entries must have at most 200 characters'))
  .max(12, 'must have at most 12 entries')
  .transform((list) => list.map((entry) => entry.trim()).filter((entry) => entry.length > 0));

const since = (recentHours: number) => new Date(Date.now() - recentHours * 3600_000).toISOString();

function placeholders(ids: string[]): string {
  return ids.length > 0 ? ids.map(() => '?').join(',') : 'NULL';
}

export const monitorRoutes: RoutesPlugin = async (fastify, { app }) => {
  const fresh = (row: MonitorRow): MonitorRow => {
    if (row.create_status === 'processing') {
      advanceCreation(app, row.id);
      return getMonitorRow(app, row.id) ?? row;
    }
    return row;
  };

  route(fastify, 'GET', '/monitors', { query: windowQuery }, ({ principal }) => {
    const rows = app.db
      .prepare(
        `SELECT m.*, COALESCE(s.subscribed_at, m.created_at) AS sort_at FROM monitors m
         LEFT JOIN subscriptions s ON s.monitor_id = m.id AND s.user_id = @user
         WHERE m.owner_id = @user OR s.user_id IS NOT NULL
         ORDER BY sort_at DESC, m.id`,
      )
      .all({ user: principal.userId }) as MonitorRow[];
    return rows.map((row) => monitorRecord(app, fresh(row), principal.userId));
  });

  route(fastify, 'GET', '/monitors/has-any', {}, ({ principal }) => ({ hasMonitors: userMonitorIds(app, principal.userId).length > 0 }));

  route(fastify, 'GET', '/monitors/metrics-summary', { query: windowQuery }, ({ principal, query }) => {
    const ids = userMonitorIds(app, principal.userId);
    const row = app.db
      .prepare(
        `SELECT COUNT(*) AS total, COALESCE(SUM(final_action = 'drop'), 0) AS dropped, COALESCE(SUM(final_action = 'wake'), 0) AS woken
         FROM gate_decisions WHERE monitor_id IN (${placeholders(ids)}) AND created_at > ?`,
      )
      .get(...ids, since(query.recentHours ?? 24)) as { total: number; dropped: number; woken: number };
    return { recentHours: query.recentHours ?? 24, gateStats: { total: row.total, drop: row.dropped, wake: row.woken } };
  });

  route(fastify, 'GET', '/monitors/gate-tape', {}, ({ principal }) => {
    const ids = userMonitorIds(app, principal.userId);
    const rows = app.db
      .prepare(`SELECT * FROM gate_decisions WHERE monitor_id IN (${placeholders(ids)}) ORDER BY created_at DESC LIMIT 20`)
      .all(...ids) as DecisionRow[];
    return {
      items: rows.map((row) => ({
        id: row.id,
        itemTitle: row.item_title ?? '',
        title: row.item_title ?? '',
        action: row.final_action,
        feedItemId: row.feed_item_id,
        monitorId: row.monitor_id,
        createdAt: row.created_at,
      })),
    };
  });

  route(fastify, 'GET', '/monitors/official', {}, ({ principal }) => {
    const rows = app.db.prepare('SELECT * FROM monitors WHERE is_official = 1 ORDER BY created_at DESC, id').all() as MonitorRow[];
    return rows.map((row) => officialEntry(app, row, principal.userId));
  });

  route(
    fastify,
    'POST',
    '/monitors',
    { body: z.object({ topic: z.string().trim().min(1, 'is required').max(500, 'must have at most 500 characters') }) },
    ({ principal, body }) => {
      const own = app.db.prepare('SELECT COUNT(*) AS n FROM monitors WHERE owner_id = ?').get(principal.userId) as { n: number };
      if (own.n >= MAX_OWN_MONITORS) throw badRequest(`Monitor limit reached: at most ${MAX_OWN_MONITORS} monitors per account`);
      // The client maps this exact code to its own advice, so it goes out bare.
      if (!isMeaningfulTopic(body.topic)) throw badRequest(TOPIC_NOT_MEANINGFUL);
      const row = createMonitor(app, principal.userId, body.topic);
      return { id: row.id, createStep: row.create_step, createStatus: row.create_status, title: row.title };
    },
  );

  route(fastify, 'GET', '/monitors/:id/create-status', { params: idParams }, ({ principal, params }) => {
    const row = fresh(readableMonitor(app, principal.userId, params.id));
    return {
      createStatus: row.create_status,
      createStep: row.create_step,
      ...(row.create_status === 'failed' ? { createError: row.create_error ?? 'create_failed' } : {}),
    };
  });

  route(
    fastify,
    'GET',
    '/monitors/:id/intelligence',
    { params: idParams, query: z.object({ recentHours: hours.optional(), briefProfile: z.string().max(40).optional() }) },
    ({ principal, params }) => {
      const row = fresh(readableMonitor(app, principal.userId, params.id));
      const brief = app.db.prepare('SELECT * FROM briefs WHERE monitor_id = ?').get(row.id) as
        | {
            run_id: string;
            completed_at: string;
            change_type: string;
            key_changes: string;
            period_key: string;
            window_label: string;
            paragraphs: string;
            last_activity_at: string | null;
          }
        | undefined;
      const ready = row.create_status === 'ready';
      return {
        monitorId: row.id,
        intelligenceReady: ready,
        weeklyBrief: ready && brief ? parseJson<string[]>(brief.paragraphs, []) : [],
        ...(ready && brief
          ? {
              briefMeta: {
                runId: brief.run_id,
                completedAt: brief.completed_at,
                changeType: brief.change_type,
                keyChanges: parseJson<string[]>(brief.key_changes, []),
                periodKey: brief.period_key,
                windowLabel: brief.window_label,
              },
            }
          : {}),
        ...(brief?.last_activity_at ? { lastActivityAt: brief.last_activity_at } : {}),
      };
    },
  );

  route(fastify, 'GET', '/monitors/:id', { params: idParams }, ({ principal, params }) =>
    monitorRecord(app, fresh(readableMonitor(app, principal.userId, params.id)), principal.userId, true),
  );

  route(
    fastify,
    'PATCH',
    '/monitors/:id/topic-scope',
    { params: idParams, body: z.object({ focus: tagList, exclude: tagList, notes: z.string().max(1000, 'must have at most 1000 characters') }) },
    ({ principal, params, body }) => {
      const row = writableMonitor(app, principal.userId, params.id);
      app.db
        .prepare('UPDATE monitors SET topic_scope = ?, updated_at = ? WHERE id = ?')
        .run(JSON.stringify({ focus: body.focus, exclude: body.exclude, notes: body.notes }), new Date().toISOString(), row.id);
      return monitorRecord(app, getMonitorRow(app, row.id)!, principal.userId, true);
    },
  );

  route(
    fastify,
    'PATCH',
    '/monitors/:id/judge',
    {
      params: idParams,
      body: z.object({
        quoteMaxLength: z.number().int('must be a whole number').min(200).max(8000),
        criteriaPrompt: z.string().max(2000, 'must have at most 2000 characters'),
      }),
    },
    ({ principal, params, body }) => {
      const row = writableMonitor(app, principal.userId, params.id);
      app.db
        .prepare('UPDATE monitors SET judge = ?, updated_at = ? WHERE id = ?')
        .run(JSON.stringify({ quoteMaxLength: body.quoteMaxLength, criteriaPrompt: body.criteriaPrompt }), new Date().toISOString(), row.id);
      return monitorRecord(app, getMonitorRow(app, row.id)!, principal.userId, true);
    },
  );

  route(fastify, 'POST', '/monitors/:id/judge/reset-criteria-prompt', { params: idParams }, ({ principal, params }) => {
    const row = writableMonitor(app, principal.userId, params.id);
    const judge = parseJson<{ quoteMaxLength?: number }>(row.judge, {});
    app.db
      .prepare('UPDATE monitors SET judge = ?, updated_at = ? WHERE id = ?')
      .run(
        JSON.stringify({ quoteMaxLength: judge.quoteMaxLength ?? 4000, criteriaPrompt: row.criteria_prompt_default }),
        new Date().toISOString(),
        row.id,
      );
    return monitorRecord(app, getMonitorRow(app, row.id)!, principal.userId, true);
  });

  route(
    fastify,
    'PATCH',
    '/monitors/:id/push-preference',
    { params: idParams, body: z.object({ pushOnDevelopmentUpdate: z.boolean() }) },
    ({ principal, params, body }) => {
      const row = writableMonitor(app, principal.userId, params.id);
      app.db
        .prepare('UPDATE monitors SET push_on_update = ?, updated_at = ? WHERE id = ?')
        .run(body.pushOnDevelopmentUpdate ? 1 : 0, new Date().toISOString(), row.id);
      return monitorRecord(app, getMonitorRow(app, row.id)!, principal.userId, true);
    },
  );

  route(fastify, 'DELETE', '/monitors/:id', { params: idParams }, ({ principal, params }) => {
    const row = writableMonitor(app, principal.userId, params.id);
    app.db.prepare('DELETE FROM monitors WHERE id = ?').run(row.id);
    return { id: row.id, deleted: true };
  });

  // Official subscriptions -----------------------------------------------------------

  const official = (id: string): MonitorRow => {
    const row = getMonitorRow(app, id);
    if (!row || row.is_official !== 1) throw notFound('Official monitor', id);
    return row;
  };

  route(fastify, 'POST', '/monitors/:id/subscribe', { params: idParams }, ({ principal, params }) => {
    const row = official(params.id);
    app.db
      .prepare('INSERT OR IGNORE INTO subscriptions (user_id, monitor_id, subscribed_at) VALUES (?, ?, ?)')
      .run(principal.userId, row.id, new Date().toISOString());
    const subscription = getSubscription(app, principal.userId, row.id)!;
    return {
      monitorId: row.id,
      subscribedAt: subscription.subscribed_at,
      muted: subscription.muted === 1,
      pushOnDevelopmentUpdate: subscription.push_on_update === 1,
    };
  });

  route(
    fastify,
    'PATCH',
    '/monitors/:id/subscription',
    {
      params: idParams,
      body: z
        .object({ muted: z.boolean().optional(), pushOnDevelopmentUpdate: z.boolean().optional() })
        .refine((b) => (b.muted === undefined) !== (b.pushOnDevelopmentUpdate === undefined), 'give exactly one of muted or pushOnDevelopmentUpdate'),
    },
    ({ principal, params, body }) => {
      const row = official(params.id);
      if (!getSubscription(app, principal.userId, row.id)) throw notFound('Subscription', row.id);
      if (body.muted !== undefined) {
        app.db.prepare('UPDATE subscriptions SET muted = ? WHERE user_id = ? AND monitor_id = ?').run(body.muted ? 1 : 0, principal.userId, row.id);
      } else {
        app.db
          .prepare('UPDATE subscriptions SET push_on_update = ? WHERE user_id = ? AND monitor_id = ?')
          .run(body.pushOnDevelopmentUpdate ? 1 : 0, principal.userId, row.id);
      }
      const subscription = getSubscription(app, principal.userId, row.id)!;
      return { monitorId: row.id, muted: subscription.muted === 1, pushOnDevelopmentUpdate: subscription.push_on_update === 1 };
    },
  );

  route(fastify, 'DELETE', '/monitors/:id/subscription', { params: idParams }, ({ principal, params }) => {
    const row = official(params.id);
    const result = app.db.prepare('DELETE FROM subscriptions WHERE user_id = ? AND monitor_id = ?').run(principal.userId, row.id);
    if (result.changes === 0) throw notFound('Subscription', row.id);
    return { monitorId: row.id, unsubscribed: true };
  });

  // Developments, alerts, gate decisions --------------------------------------------

  route(
    fastify,
    'GET',
    '/monitors/:id/developments',
    { params: idParams, query: z.object({ ...pageQuery, sort: z.enum(['updated', 'timeline']).optional() }) },
    ({ principal, params, query }) => {
      const row = readableMonitor(app, principal.userId, params.id);
      const page = query.page ?? 1;
      const pageSize = query.pageSize ?? 20;
      const from = since(query.recentHours ?? 2160);
      const order = query.sort === 'updated' ? 'last_meaningful_at DESC' : 'timeline_at DESC';
      const total = (
        app.db.prepare('SELECT COUNT(*) AS n FROM developments WHERE monitor_id = ? AND last_meaningful_at > ?').get(row.id, from) as { n: number }
      ).n;
      const rows = app.db
        .prepare(`SELECT * FROM developments WHERE monitor_id = ? AND last_meaningful_at > ? ORDER BY ${order}, id LIMIT ? OFFSET ?`)
        .all(row.id, from, pageSize, (page - 1) * pageSize) as DevelopmentRow[];
      return { items: rows.map((d) => developmentRecord(app, d)), total, page, pageSize };
    },
  );

  const alertParams = z.object({ id: idParam, alertId: idParam });
  const alertOf = (monitorId: string, alertId: string) => {
    const alert = app.db.prepare('SELECT * FROM alerts WHERE id = ? AND monitor_id = ?').get(alertId, monitorId) as
      | { id: string; monitor_id: string; decision_id: string | null; development_id: string | null; created_at: string }
      | undefined;
    if (!alert) throw notFound('Alert', alertId);
    return alert;
  };

  route(fastify, 'GET', '/monitors/:id/developments/by-alert/:alertId', { params: alertParams }, ({ principal, params }) => {
    const row = readableMonitor(app, principal.userId, params.id);
    const alert = alertOf(row.id, params.alertId);
    const development = app.db.prepare('SELECT * FROM developments WHERE id = ?').get(alert.development_id) as DevelopmentRow | undefined;
    if (!development) throw notFound('Development for alert', params.alertId);
    return developmentRecord(app, development);
  });

  route(fastify, 'GET', '/monitors/:id/alerts/:alertId', { params: alertParams }, ({ principal, params }) => {
    const row = readableMonitor(app, principal.userId, params.id);
    const alert = alertOf(row.id, params.alertId);
    return {
      id: alert.id,
      monitorId: alert.monitor_id,
      decisionId: alert.decision_id,
      developmentId: alert.development_id,
      createdAt: alert.created_at,
    };
  });

  route(
    fastify,
    'GET',
    '/monitors/:id/gate-decisions',
    { params: idParams, query: z.object({ ...pageQuery, action: z.enum(['wake', 'drop']).optional() }) },
    ({ principal, params, query }) => {
      const row = readableMonitor(app, principal.userId, params.id);
      const page = query.page ?? 1;
      const pageSize = query.pageSize ?? 30;
      const from = since(query.recentHours ?? 2160);
      const actions = query.action ? [query.action] : ['wake', 'drop'];
      const where = `monitor_id = ? AND created_at > ? AND final_action IN (${placeholders(actions)})`;
      const total = (app.db.prepare(`SELECT COUNT(*) AS n FROM gate_decisions WHERE ${where}`).get(row.id, from, ...actions) as { n: number }).n;
      const rows = app.db
        .prepare(`SELECT * FROM gate_decisions WHERE ${where} ORDER BY created_at DESC, id LIMIT ? OFFSET ?`)
        .all(row.id, from, ...actions, pageSize, (page - 1) * pageSize) as DecisionRow[];
      return { items: rows.map(decisionRecord), total, page, pageSize };
    },
  );

  route(
    fastify,
    'GET',
    '/monitors/:id/gate-decisions/:decisionId',
    { params: z.object({ id: idParam, decisionId: idParam }) },
    ({ principal, params }) => {
      const row = readableMonitor(app, principal.userId, params.id);
      const decision = app.db.prepare('SELECT * FROM gate_decisions WHERE id = ? AND monitor_id = ?').get(params.decisionId, row.id) as
        | DecisionRow
        | undefined;
      if (!decision) throw notFound('Gate decision', params.decisionId);
      return decisionRecord(decision);
    },
  );

  // Home feed ---------------------------------------------------------------------------

  route(fastify, 'GET', '/users/me/home-feed', { query: windowQuery }, ({ principal, query }) => {
    const ids = userMonitorIds(app, principal.userId);
    const from = since(query.recentHours ?? 24);
    const where = `d.monitor_id IN (${placeholders(ids)}) AND d.last_meaningful_at > ?`;
    const total = (app.db.prepare(`SELECT COUNT(*) AS n FROM developments d WHERE ${where}`).get(...ids, from) as { n: number }).n;
    const rows = app.db
      .prepare(
        `SELECT d.*, m.title AS monitor_title FROM developments d JOIN monitors m ON m.id = d.monitor_id
         WHERE ${where} ORDER BY d.last_meaningful_at DESC, d.id LIMIT 50`,
      )
      .all(...ids, from) as Array<DevelopmentRow & { monitor_title: string }>;
    return {
      items: rows.map((d) => ({
        id: d.id,
        monitorId: d.monitor_id,
        monitorTitle: d.monitor_title,
        title: d.title,
        timelineAt: d.last_meaningful_at,
        occurredAt: d.occurred_at,
        sourcePreviews: sourcePreviews(app, d),
      })),
      todayCount: total,
    };
  });
};
