import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { demoToken, registerUser, startTestService, type TestService } from '../testing.ts';

type Rec = Record<string, unknown>;
const data = <T = Rec>(answer: { body: { data?: unknown } }) => answer.body.data as T;

describe('notifications', () => {
  let t: TestService;
  let token: string;
  before(async () => {
    t = await startTestService({ seed: 'demo' });
    token = await demoToken(t);
  });
  after(() => t.close());

  const count = async (tok = token) =>
    data<{ count: number }>(await t.api('GET', '/notifications/unread-count', { token: tok })).count;

  it('lists pages newest first, filters unread, and counts unread', async () => {
    const all = data<{ items: Rec[]; total: number }>(
      await t.api('GET', '/notifications?page=1&pageSize=20', { token }),
    );
    assert.equal(all.items.length, 20);
    const times = all.items.map((n) => String(n.createdAt));
    assert.deepEqual(times, [...times].sort().reverse());
    const unread = data<{ items: Rec[]; total: number }>(
      await t.api('GET', '/notifications?page=1&pageSize=100&unreadOnly=true', { token }),
    );
    assert.ok(unread.total > 0 && unread.total < all.total, 'the demo has read and unread notifications');
    assert.ok(unread.items.every((n) => n.readAt === null));
    assert.equal(await count(), unread.total);
    const record = all.items[0];
    for (const field of [
      'id',
      'title',
      'body',
      'monitorId',
      'monitorTitle',
      'alertId',
      'developmentId',
      'developmentEvent',
      'notificationKind',
      'readAt',
      'createdAt',
      'sourceId',
      'sourceDisplayName',
      'authorScreenName',
      'sourceAvatarUrl',
      'link',
      'feedItemId',
      'urgencyScore',
      'reasonCode',
    ]) {
      assert.ok(field in record, field);
    }
    const page2 = data<{ items: Rec[] }>(await t.api('GET', '/notifications?page=2&pageSize=20', { token }));
    assert.ok(page2.items.every((n) => !all.items.some((m) => m.id === n.id)));
    // Besides development alerts, changes of a monitor's situation are general updates.
    const everything: Rec[] = [];
    for (let page = 1; everything.length < all.total; page += 1) {
      everything.push(
        ...data<{ items: Rec[] }>(await t.api('GET', `/notifications?page=${page}&pageSize=100`, { token })).items,
      );
    }
    const general = everything.filter((n) => n.notificationKind === 'monitor_update');
    assert.ok(general.length > 0);
    assert.ok(general.every((n) => n.developmentId === null && n.alertId === ''));
    assert.ok(
      everything.some((n) => n.developmentEvent === 'updated' && n.notificationKind !== 'monitor_update'),
      'updates of a development',
    );
    for (const query of ['page=0', 'pageSize=101', 'page=abc', 'unreadOnly=yes', 'page=1&page=2']) {
      assert.equal((await t.api('GET', `/notifications?${query}`, { token })).status, 400, query);
    }
  });

  it('marks one read, all read, and deletes', async () => {
    const unread = data<{ items: Rec[] }>(await t.api('GET', '/notifications?pageSize=5&unreadOnly=true', { token }));
    const initial = await count();
    const id = String(unread.items[0].id);
    const marked = data<Rec>(await t.api('PATCH', `/notifications/${id}/read`, { token }));
    assert.equal(typeof marked.readAt, 'string');
    // An empty JSON body with its content type is how some clients send a PATCH.
    const again = await t.api('PATCH', `/notifications/${id}/read`, { token, raw: '' });
    assert.equal(again.status, 200);
    assert.equal(data<Rec>(again).readAt, marked.readAt, 'marking twice keeps the first time');
    assert.equal(await count(), initial - 1);
    assert.equal(data<Rec>(await t.api('GET', `/notifications/${id}`, { token })).readAt, marked.readAt);

    const deleted = String(unread.items[1].id);
    assert.equal((await t.api('DELETE', `/notifications/${deleted}`, { token })).status, 200);
    assert.equal((await t.api('GET', `/notifications/${deleted}`, { token })).status, 404);
    assert.equal((await t.api('DELETE', `/notifications/${deleted}`, { token })).status, 404);
    assert.equal(await count(), initial - 2);

    const all = data<{ modified: number }>(await t.api('PATCH', '/notifications/read-all', { token }));
    assert.equal(all.modified, initial - 2);
    assert.equal(await count(), 0);
    assert.equal(data<{ modified: number }>(await t.api('PATCH', '/notifications/read-all', { token })).modified, 0);
  });

  it("never shows or changes someone else's notification", async () => {
    const other = await registerUser(t);
    const mine = data<{ items: Rec[] }>(await t.api('GET', '/notifications?pageSize=3', { token }));
    assert.deepEqual(data(await t.api('GET', '/notifications', { token: other.token })), {
      items: [],
      total: 0,
      page: 1,
      pageSize: 20,
    });
    assert.equal(await count(other.token), 0);
    const id = String(mine.items[0].id);
    for (const [method, path] of [
      ['GET', `/notifications/${id}`],
      ['PATCH', `/notifications/${id}/read`],
      ['DELETE', `/notifications/${id}`],
    ]) {
      assert.equal((await t.api(method, path, { token: other.token })).status, 404, `${method} ${path}`);
    }
    assert.equal((await t.api('PATCH', '/notifications/read-all', { token: other.token })).status, 200);
    assert.equal((await t.api('GET', `/notifications/${id}`, { token })).status, 200, 'still there for its owner');
    assert.equal((await t.api('GET', '/notifications')).status, 401);
    assert.equal((await t.api('GET', '/notifications/unread-count', { token: 'forged' })).status, 401);
  });
});
