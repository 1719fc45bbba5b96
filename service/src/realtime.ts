import type { Server as HttpServer } from 'node:http';
import { Server } from 'socket.io';
import type { Realtime as RealtimePort } from './context.ts';

const NAMESPACE = '/notifications';

const room = (userId: string) => `user:${userId}`;

/** The `/notifications` namespace: a socket joins only its own user's room. */
export class Realtime implements RealtimePort {
  private readonly io: Server;

  constructor(
    httpServer: HttpServer,
    originAllowed: (origin: string | undefined) => boolean,
    userIdForToken: (token: unknown) => string | null,
    private readonly tokenStillValid: (token: string) => boolean,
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
      const userId = userIdForToken(auth?.token);
      if (!userId) {
        next(new Error('unauthorized: missing or invalid token'));
        return;
      }
      socket.data.userId = userId;
      socket.data.token = auth?.token;
      next();
    });
    namespace.on('connection', (socket) => {
      void socket.join(room(socket.data.userId as string));
      log(`[realtime] socket ${socket.id} connected for user ${socket.data.userId as string}`);
      // Clients emit nothing on this channel; anything they send is ignored.
    });
  }

  emitToUser(userId: string, event: string, payload: unknown): void {
    this.io.of(NAMESPACE).to(room(userId)).emit(event, payload);
  }

  /** Ends the user's connections whose token was revoked (password change or reset). */
  dropRevoked(userId: string): void {
    for (const socket of this.io.of(NAMESPACE).sockets.values()) {
      if (socket.data.userId === userId && !this.tokenStillValid(socket.data.token as string)) socket.disconnect(true);
    }
  }

  /** Drops every client; the HTTP server itself is closed by its owner. */
  close(): void {
    this.io.of(NAMESPACE).disconnectSockets(true);
    this.io.engine.close();
  }
}
