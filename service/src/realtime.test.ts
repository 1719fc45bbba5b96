import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { io, type Socket } from 'socket.io-client';
import { registerUser, startTestService, waitFor, type TestService } from './testing.ts';

type Rec = Record<string, unknown>;

function connect(url: string, token: unknown, namespace = '/notifications'): Socket {
  return io(`${url}${namespace}`, {
    path: '/socket.io',
    auth: { token },
    transports: ['websocket'],
    reconnection: false,
    forceNew: true,
  });
}

function outcome(socket: Socket): Promise<'connected' | string> {
  return new Promise((resolve) => {
    socket.once('connect', () => resolve('connected'));
    socket.once('connect_error', (error) => resolve(`refused: ${error.message}`));
  });
}

describe('realtime notifications', () => {
  let t: TestService;
  const sockets: Socket[] = [];
  before(async () => {
    t = await startTestService({ simulatorWakeRatio: 1, createStepMs: 20, createFailMarker: '[fail-creation]' });
  });
  after(async () => {
    for (const socket of sockets) socket.close();
    await t.close();
  });

  it('refuses a handshake without a valid token, and the default namespace', async () => {
    const user = await registerUser(t);
    for (const token of [undefined, '', 'forged-token', 42, { token: 'x' }]) {
      const socket = connect(t.url, token);
      sockets.push(socket);
      assert.match(await outcome(socket), /^refused: unauthorized/, JSON.stringify(token));
    }
    const root = connect(t.url, user.token, '/');
    sockets.push(root);
    assert.match(await outcome(root), /^refused/);
  });

  it('ends the connection of a session that a password change revoked', async () => {
    const user = await registerUser(t);
    const socket = connect(t.url, user.token);
    sockets.push(socket);
    assert.equal(await outcome(socket), 'connected');
    const reason = new Promise<string>((resolve) => socket.once('disconnect', (why) => resolve(why)));
    const changed = await t.api('POST', '/users/me/password', {
      token: user.token,
      body: { oldPassword: user.password, newPassword: 'changed-1' },
    });
    assert.equal(changed.status, 200);
    assert.equal(await reason, 'io server disconnect');
    const fresh = connect(t.url, (changed.body.data as { access_token: string }).access_token);
    sockets.push(fresh);
    assert.equal(await outcome(fresh), 'connected');
  });

  it('delivers notification.created to the owner’s sockets only', async () => {
    const owner = await registerUser(t);
    const other = await registerUser(t);
    const created = await t.api('POST', '/monitors', {
      token: owner.token,
      body: { topic: 'Port automation contracts in Rotterdam' },
    });
    const monitorId = (created.body.data as { id: string }).id;
    await waitFor('the monitor to be ready', async () => {
      const status = (await t.api('GET', `/monitors/${monitorId}/create-status`, { token: owner.token })).body
        .data as Rec;
      return status.createStatus === 'ready' ? true : undefined;
    });
    // Updates of a development notify too, so every wake reaches the owner.
    await t.api('PATCH', `/monitors/${monitorId}/push-preference`, {
      token: owner.token,
      body: { pushOnDevelopmentUpdate: true },
    });

    const ownerSockets = [connect(t.url, owner.token), connect(t.url, owner.token)];
    const otherSocket = connect(t.url, other.token);
    sockets.push(...ownerSockets, otherSocket);
    for (const socket of [...ownerSockets, otherSocket]) assert.equal(await outcome(socket), 'connected');
    const received: Rec[][] = [[], []];
    const leaked: Rec[] = [];
    ownerSockets.forEach((socket, i) => socket.on('notification.created', (payload: Rec) => received[i].push(payload)));
    otherSocket.on('notification.created', (payload: Rec) => leaked.push(payload));

    const result = t.service.simulator.tick(monitorId);
    assert.equal(result?.finalAction, 'wake');
    const expected = result?.notificationIds ?? [];
    assert.ok(expected.length >= 1, 'a wake notifies the owner');
    await waitFor('the events on both owner sockets', () =>
      received.every((list) => list.length >= expected.length) ? true : undefined,
    );
    for (const list of received) assert.deepEqual(list.map((e) => e.notificationId).sort(), [...expected].sort());
    const event = received[0][0];
    for (const field of ['title', 'body', 'monitorTitle', 'severity', 'createdAt'])
      assert.equal(typeof event[field], 'string', field);

    // The event names a stored notification of the owner, invisible to the other user.
    const stored = await t.api('GET', `/notifications/${String(event.notificationId)}`, { token: owner.token });
    assert.equal(stored.status, 200);
    assert.equal((stored.body.data as Rec).title, event.title);
    assert.equal(
      (await t.api('GET', `/notifications/${String(event.notificationId)}`, { token: other.token })).status,
      404,
    );
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.deepEqual(leaked, []);
  });

  it('tells only the owner’s sockets when a creation ends, ready or failed', async () => {
    const owner = await registerUser(t);
    const other = await registerUser(t);
    const ownerSocket = connect(t.url, owner.token);
    const otherSocket = connect(t.url, other.token);
    sockets.push(ownerSocket, otherSocket);
    for (const socket of [ownerSocket, otherSocket]) assert.equal(await outcome(socket), 'connected');
    const heard: Rec[] = [];
    const leaked: Rec[] = [];
    ownerSocket.on('monitor.creation.ended', (payload: Rec) => heard.push(payload));
    otherSocket.on('monitor.creation.ended', (payload: Rec) => leaked.push(payload));

    const create = async (topic: string) =>
      ((await t.api('POST', '/monitors', { token: owner.token, body: { topic } })).body.data as { id: string }).id;
    const ready = await create('Container freight rates on the Asia–Europe lane');
    const failed = await create('Rail tenders in Poland [fail-creation]');
    await waitFor('both endings', () => (heard.length >= 2 ? true : undefined));
    assert.deepEqual(
      heard.map((e) => [e.monitorId, e.createStatus]).sort(),
      [
        [ready, 'ready'],
        [failed, 'failed'],
      ].sort(),
    );
    // The ending is stored before it is told.
    const status = (await t.api('GET', `/monitors/${ready}/create-status`, { token: owner.token })).body.data as Rec;
    assert.equal(status.createStatus, 'ready');
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.equal(heard.length, 2, 'each ending is told once');
    assert.deepEqual(leaked, []);
  });

  it('replays what was raised while no socket of the user was connected, once, at most the 20 newest', async () => {
    const owner = await registerUser(t);
    const created = await t.api('POST', '/monitors', {
      token: owner.token,
      body: { topic: 'Grain shipments through the Bosporus' },
    });
    const monitorId = (created.body.data as { id: string }).id;
    await waitFor('the monitor to be ready', async () => {
      const status = (await t.api('GET', `/monitors/${monitorId}/create-status`, { token: owner.token })).body
        .data as Rec;
      return status.createStatus === 'ready' ? true : undefined;
    });
    await t.api('PATCH', `/monitors/${monitorId}/push-preference`, {
      token: owner.token,
      body: { pushOnDevelopmentUpdate: true },
    });

    const raised: string[] = [];
    while (raised.length < 22) raised.push(...(t.service.simulator.tick(monitorId)?.notificationIds ?? []));

    const listen = async () => {
      const socket = connect(t.url, owner.token);
      sockets.push(socket);
      const events: Rec[] = [];
      socket.on('notification.created', (payload: Rec) => events.push(payload));
      assert.equal(await outcome(socket), 'connected');
      return { socket, events };
    };
    const first = await listen();
    await waitFor('the replayed events', () => (first.events.length >= 20 ? true : undefined));
    assert.deepEqual(
      first.events.map((e) => e.notificationId),
      raised.slice(-20),
      'the 20 newest, oldest first',
    );
    assert.ok(first.events.every((e) => e.replayed === true && typeof e.title === 'string'));

    // Live events while connected are not replayed later, and a replay is not repeated.
    const live = t.service.simulator.tick(monitorId)?.notificationIds ?? [];
    await waitFor('the live event', () => (first.events.length >= 20 + live.length ? true : undefined));
    assert.ok(first.events.slice(20).every((e) => e.replayed === undefined));
    first.socket.close();
    const second = await listen();
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.deepEqual(second.events, []);
  });

  it('keeps delivering from the simulator’s own timer when it is turned on', async () => {
    const live = await startTestService({ simulatorWakeRatio: 1, simulatorIntervalMs: 60, createStepMs: 20 });
    try {
      const owner = await registerUser(live);
      const created = await live.api('POST', '/monitors', {
        token: owner.token,
        body: { topic: 'Offshore wind auctions in the North Sea' },
      });
      const monitorId = (created.body.data as { id: string }).id;
      await live.api('PATCH', `/monitors/${monitorId}/push-preference`, {
        token: owner.token,
        body: { pushOnDevelopmentUpdate: true },
      });
      const socket = connect(live.url, owner.token);
      sockets.push(socket);
      assert.equal(await outcome(socket), 'connected');
      const events: Rec[] = [];
      socket.on('notification.created', (payload: Rec) => events.push(payload));
      await waitFor('two live notifications', () => (events.length >= 2 ? true : undefined), 8000);
      const count = (await live.api('GET', '/notifications/unread-count', { token: owner.token })).body.data as {
        count: number;
      };
      assert.ok(count.count >= 2);
    } finally {
      await live.close();
    }
  });
});
