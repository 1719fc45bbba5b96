import type { Server as HttpServer } from 'node:http';
import { Server, type Socket } from 'socket.io';
import type { Realtime as RealtimePort } from './context.ts';

const NAMESPACE = '/notifications';
// setTimeout holds at most 2^31-1 ms (about 24.8 days); longer sessions are looked at again then.
const LONGEST_TIMER_MS = 2 ** 31 - 1;

/** The session behind a token: whose it is and until when it holds (epoch ms). */
export interface TokenSession {
  userId: string;
  expiresAt: number;
}

const room = (userId: string) => `user:${userId}`;

/** The `/notifications` namespace: a socket joins only its own user's room. */
export class Realtime implements RealtimePort {
  private readonly io: Server;

  constructor(
    httpServer: HttpServer,
    originAllowed: (origin: string | undefined) => boolean,
    private readonly sessionForToken: (token: unknown) => TokenSession | null,
    log: (message: string) => void,
  ) {
    this.io = new Server(httpServer, {
      path: '/socket.io',
      serveClient: false,
      maxHttpBufferSize: 16 * 1024,
      cors: {
        origin: (origin, callback) => callback(null, originAllowed(origin)),
        credentials: false,
      },
    });
    // The default namespace is not part of the API; refuse it outright.
    this.io.of('/').use((_socket, next) => next(new Error('unknown namespace')));
    const namespace = this.io.of(NAMESPACE);
    namespace.use((socket, next) => {
      const auth = socket.handshake.auth as Record<string, unknown> | undefined;
      const session = sessionForToken(auth?.token);
      if (!session) {
        next(new Error('unauthorized: missing or invalid token'));
        return;
      }
      socket.data.userId = session.userId;
      socket.data.token = auth?.token;
      next();
    });
    namespace.on('connection', (socket) => {
      void socket.join(room(socket.data.userId as string));
      this.endWithSession(socket);
      log(`[realtime] socket ${socket.id} connected for user ${socket.data.userId as string}`);
      // Clients emit nothing on this channel; anything they send is ignored.
    });
  }

  emitToUser(userId: string, event: string, payload: unknown): void {
    this.io.of(NAMESPACE).to(room(userId)).emit(event, payload);
  }

  /**
   * The handshake is the only time a client shows its token, so an open socket would
   * otherwise keep receiving the user's notifications after the session ended. Each
   * socket is ended when its token expires; revocations end it through `dropRevoked`.
   */
  private endWithSession(socket: Socket): void {
    let timer: NodeJS.Timeout | undefined;
    const check = () => {
      const session = this.sessionForToken(socket.data.token);
      if (!session || session.userId !== socket.data.userId) {
        socket.disconnect(true);
        return;
      }
      timer = setTimeout(check, Math.min(Math.max(session.expiresAt - Date.now(), 0), LONGEST_TIMER_MS));
      timer.unref();
    };
    socket.once('disconnect', () => clearTimeout(timer));
    check();
  }

  /** Ends the user's connections whose token was revoked (password change or reset). */
  dropRevoked(userId: string): void {
    for (const socket of this.io.of(NAMESPACE).sockets.values()) {
      if (socket.data.userId === userId && !this.sessionForToken(socket.data.token)) socket.disconnect(true);
    }
  }

  /** Drops every client; the HTTP server itself is closed by its owner. */
  close(): void {
    this.io.of(NAMESPACE).disconnectSockets(true);
    this.io.engine.close();
  }
}
