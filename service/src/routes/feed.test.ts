import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { demoToken, registerUser, startTestService, type TestService } from '../testing.ts';

type Rec = Record<string, unknown>;
const data = <T = Rec>(answer: { body: { data?: unknown } }) => answer.body.data as T;

describe('feed items, clusters, translation and feedback', () => {
  let t: TestService;
  let token: string;
  let stranger: string;
  let own: Rec[];
  before(async () => {
    t = await startTestService({ seed: 'demo' });
    token = await demoToken(t);
    stranger = (await registerUser(t)).token;
    own = data<Rec[]>(await t.api('GET', '/monitors', { token })).filter((m) => !m.isOfficial);
  });
  after(() => t.close());

  it('pages the evidence of a monitor with the record fields the reader needs', async () => {
    const id = String(own[0].id);
    const first = data<{ items: Rec[]; total: number }>(
      await t.api('GET', `/monitors/${id}/feed-items?page=1&pageSize=30&recentHours=2160`, { token }),
    );
    assert.equal(first.items.length, 30);
    assert.ok(first.total > 30);
    const item = first.items[0];
    for (const field of [
      'id',
      'title',
      'summary',
      'publishedAt',
      'link',
      'sourceDisplayName',
      'relevanceScore',
      'clusterId',
      'clusterItemCount',
      'clusterSourceCount',
      'social',
    ]) {
      assert.ok(field in item, field);
    }
    assert.equal(item.monitorId, id);
    assert.match(String(item.link), /^https:\/\//);
    const narrow = data<{ total: number }>(
      await t.api('GET', `/monitors/${id}/feed-items?page=1&pageSize=30&recentHours=24`, { token }),
    );
    assert.ok(narrow.total < first.total, 'the window narrows the list');
    const beyond = data<{ items: Rec[]; total: number }>(
      await t.api('GET', `/monitors/${id}/feed-items?page=999&pageSize=30`, { token }),
    );
    assert.deepEqual(beyond.items, []);
    assert.equal(beyond.total, first.total);
  });

  it('lists the items of a cluster and counts its sources', async () => {
    const rows = t.service.app.db
      .prepare(
        `SELECT monitor_id, cluster_id, COUNT(*) AS n, COUNT(DISTINCT source_id) AS s FROM feed_items
         WHERE cluster_id IS NOT NULL GROUP BY monitor_id, cluster_id HAVING n > 1 LIMIT 1`,
      )
      .get() as { monitor_id: string; cluster_id: string; n: number; s: number } | undefined;
    assert.ok(rows, 'the demo data have a cluster of several reports');
    const monitorId = rows.monitor_id;
    // Own or official: the demo account may read either.
    const cluster = data<{ items: Rec[] }>(
      await t.api('GET', `/monitors/${monitorId}/clusters/${rows.cluster_id}/items`, { token }),
    );
    assert.equal(cluster.items.length, rows.n);
    assert.ok(
      cluster.items.every(
        (i) => i.clusterId === rows.cluster_id && i.clusterItemCount === rows.n && i.clusterSourceCount === rows.s,
      ),
    );
    assert.equal((await t.api('GET', `/monitors/${monitorId}/clusters/no-such-cluster/items`, { token })).status, 404);
    const owner = t.service.app.db.prepare('SELECT owner_id FROM monitors WHERE id = ?').get(monitorId) as {
      owner_id: string | null;
    };
    if (owner.owner_id) {
      assert.equal(
        (await t.api('GET', `/monitors/${monitorId}/clusters/${rows.cluster_id}/items`, { token: stranger })).status,
        404,
      );
    }
  });

  it('reads one item, translates it, and hides items of monitors the user cannot read', async () => {
    const zhMonitor = own.find((m) => /[\u4e00-\u9fff]/.test(String(m.title)))!;
    const list = data<{ items: Rec[] }>(
      await t.api('GET', `/monitors/${String(zhMonitor.id)}/feed-items?pageSize=1`, { token }),
    );
    const item = list.items[0];
    const read = data<Rec>(
      await t.api('GET', `/feed-items/${String(item.id)}?monitorId=${String(zhMonitor.id)}`, { token }),
    );
    assert.equal(read.title, item.title);
    assert.equal(read.monitorTitle, zhMonitor.title);
    const en = data<Rec>(await t.api('GET', `/feed-items/${String(item.id)}/translation?locale=en`, { token }));
    assert.equal(en.locale, 'en');
    assert.doesNotMatch(String(en.title), /[\u4e00-\u9fff]{3}/, 'an English title for a Chinese item');
    assert.ok(String(en.summary).length > 0);
    const zh = data<Rec>(await t.api('GET', `/feed-items/${String(item.id)}/translation?locale=zh-CN`, { token }));
    assert.equal(zh.title, item.title);
    assert.equal(
      (await t.api('GET', `/feed-items/${String(item.id)}/translation`, { token })).status,
      400,
      'locale is required',
    );

    assert.equal((await t.api('GET', `/feed-items/${String(item.id)}`, { token: stranger })).status, 404);
    assert.equal(
      (await t.api('GET', `/feed-items/${String(item.id)}/translation?locale=en`, { token: stranger })).status,
      404,
    );
    assert.equal(
      (
        await t.api(
          'GET',
          `/feed-items/${String(item.id)}?monitorId=${String(own[0].id === zhMonitor.id ? own[1].id : own[0].id)}`,
          { token },
        )
      ).status,
      404,
    );
    assert.equal((await t.api('GET', '/feed-items/unknown', { token })).status, 404);
  });

  it('files monitor-quality feedback and recognises a duplicate', async () => {
    const monitorId = String(own[0].id);
    const items = data<{ items: Rec[] }>(await t.api('GET', `/monitors/${monitorId}/feed-items?pageSize=1`, { token }));
    const body = {
      monitorId,
      subjectType: 'feed_item',
      sourceSurface: 'timeline_evidence',
      category: 'false_positive',
      defaultCategory: 'false_positive',
      feedItemId: items.items[0].id,
      relevanceScore: 0.62,
      recentHours: 2160,
      platform: 'web',
      appVersion: 'web',
      locale: 'en',
      timeZone: 'Europe/Paris',
    };
    const first = data<Rec>(await t.api('POST', '/feedback/monitor-quality', { token, body }));
    assert.equal(first.duplicate, false);
    assert.equal(data<Rec>(await t.api('POST', '/feedback/monitor-quality', { token, body })).duplicate, true);
    assert.equal(
      data<Rec>(
        await t.api('POST', '/feedback/monitor-quality', { token, body: { ...body, body: 'Off topic entirely' } }),
      ).duplicate,
      false,
    );

    const request = {
      monitorId,
      subjectType: 'monitor_overall',
      sourceSurface: 'monitor_intel',
      category: 'source_request',
      platform: 'web',
      appVersion: 'web',
    };
    const short = await t.api('POST', '/feedback/monitor-quality', {
      token,
      body: { ...request, body: '  123456789  ' },
    });
    assert.equal(short.status, 400);
    assert.match(String(short.body.message), /10 characters/);
    assert.equal(
      (
        await t.api('POST', '/feedback/monitor-quality', {
          token,
          body: { ...request, body: '中文十个字符的说明文字' },
        })
      ).status,
      200,
    );

    const cases: Array<[Rec, number]> = [
      [{ ...body, category: 'rant' }, 400],
      [{ ...body, subjectType: 'everything' }, 400],
      [{ ...body, relevanceScore: '0.6' }, 400],
      [{ ...body, body: 'x'.repeat(2001) }, 400],
      [{ ...body, monitorId: undefined }, 400],
      [{ ...body, monitorId: 'unknown' }, 404],
      [{ ...body, feedItemId: 'unknown' }, 404],
      [{ ...body, notificationId: 'unknown', subjectType: 'notification' }, 404],
    ];
    for (const [payload, status] of cases) {
      assert.equal(
        (await t.api('POST', '/feedback/monitor-quality', { token, body: payload })).status,
        status,
        JSON.stringify(payload).slice(0, 80),
      );
    }
    assert.equal(
      (await t.api('POST', '/feedback/monitor-quality', { token: stranger, body })).status,
      404,
      "feedback on someone else's monitor",
    );
  });
});
