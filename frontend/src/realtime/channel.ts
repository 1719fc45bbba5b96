// The one Socket.IO connection of the page. The client library is fetched on the
// first start, after sign-in, so the sign-in screen never downloads it.
import type { Socket } from 'socket.io-client';
import { API_ORIGIN, connectivityStore, markReachable, markUnreachable } from '@/api';
import { sessionStore } from '@/session';

export interface RealtimeHandlers {
  onConnect?: () => void;
  onDisconnect?: (reason: string) => void;
  onReconnect?: (attempts: number) => void;
  onCreated?: (payload: NotificationCreatedPayload) => void;
}

/** What the channel guarantees about a delivered payload; the rest is the sender's word. */
export type NotificationCreatedPayload = Record<string, unknown> & { notificationId: string };

export const NAMESPACE = '/notifications';
export const ENGINE_PATH = '/socket.io';

export function connectionOptions(token: string) {
  return {
    path: ENGINE_PATH,
    transports: ['websocket', 'polling'],
    // A network that refuses WebSocket still gets the events over long-polling.
    tryAllTransports: true,
    auth: { token },
    reconnection: true,
    reconnectionAttempts: Infinity,
    reconnectionDelay: 1_000,
    reconnectionDelayMax: 30_000,
    randomizationFactor: 0.5,
    timeout: 20_000,
    forceNew: true,
  };
}

/** The payload when it may reach the notification runtime, else null. */
export function acceptedPayload(payload: unknown): NotificationCreatedPayload | null {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return null;
  const record = payload as Record<string, unknown>;
  return typeof record.notificationId === 'string' ? (record as NotificationCreatedPayload) : null;
}

/** A creation that ended: its monitor and how it ended, the sender's word. */
export interface CreationEndedPayload {
  monitorId: string;
  createStatus: string;
}

export const CREATION_ENDED = 'monitor.creation.ended';

/** The payload when it names a monitor, else null. */
export function acceptedCreationEnded(payload: unknown): CreationEndedPayload | null {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return null;
  const record = payload as Record<string, unknown>;
  if (typeof record.monitorId !== 'string' || record.monitorId === '') return null;
  return {
    monitorId: record.monitorId,
    createStatus: typeof record.createStatus === 'string' ? record.createStatus : '',
  };
}

// Screens that follow a creation listen here for as long as they follow it;
// the channel itself is started and stopped by the notification runtime.
const creationListeners = new Set<(payload: CreationEndedPayload) => void>();

let started = false;
let socket: Socket | null = null;
let stopFollowing = () => {};
// Counts starts, so that a stop before the library arrived cancels that connection.
let generation = 0;

export const realtimeChannel = Object.freeze({
  isStarted(): boolean {
    return started;
  },
  start(handlers: RealtimeHandlers = {}): void {
    if (started) return;
    const token = sessionStore.getState().token;
    if (!token) return;
    started = true;
    generation += 1;
    const mine = generation;
    void import('socket.io-client').then(
      ({ io }) => {
        if (mine !== generation || !started) return;
        const connection = io(`${API_ORIGIN}${NAMESPACE}`, connectionOptions(token));
        connection.on('connect', () => {
          markReachable();
          handlers.onConnect?.();
        });
        connection.on('disconnect', (reason) => {
          // The channel is the first to hear of a service that went away: a
          // write asked for next is refused at once rather than lost on the
          // way, and the frame's line starts asking when it is back.
          if (reason === 'transport close' || reason === 'io server disconnect') markUnreachable();
          handlers.onDisconnect?.(String(reason));
          // A service that shuts down says goodbye to every socket, which the
          // client library takes as final. Ask again: a restarted service takes
          // the connection back, and a handshake it refuses ends it for good.
          if (reason === 'io server disconnect') connection.connect();
        });
        connection.io.on('reconnect', (attempts) => handlers.onReconnect?.(attempts));
        // A service found again by a request is asked for the channel at once,
        // not at the end of a back-off grown while it was away: the events
        // missed meanwhile come with the replay of the new connection.
        stopFollowing = connectivityStore.subscribe((state, previous) => {
          if (state.reachable && !previous.reachable && !connection.connected) connection.disconnect().connect();
        });
        connection.on('notification.created', (payload: unknown) => {
          const accepted = acceptedPayload(payload);
          if (accepted) handlers.onCreated?.(accepted);
        });
        connection.on(CREATION_ENDED, (payload: unknown) => {
          const accepted = acceptedCreationEnded(payload);
          if (accepted) for (const listener of [...creationListeners]) listener(accepted);
        });
        socket = connection;
      },
      (error: unknown) => {
        console.warn('[realtime] the Socket.IO client failed to load', error);
      },
    );
  },
  /** Hears every creation that ends while the channel is connected; answers the way to stop. */
  onCreationEnded(listener: (payload: CreationEndedPayload) => void): () => void {
    creationListeners.add(listener);
    return () => {
      creationListeners.delete(listener);
    };
  },
  stop(): void {
    generation += 1;
    started = false;
    stopFollowing();
    stopFollowing = () => {};
    const connection = socket;
    socket = null;
    if (!connection) return;
    connection.removeAllListeners();
    connection.io.removeAllListeners();
    connection.disconnect();
  },
});
