export {
  realtimeChannel,
  acceptedPayload,
  connectionOptions,
  NAMESPACE,
  ENGINE_PATH,
  type RealtimeHandlers,
  type NotificationCreatedPayload,
} from './channel';
export { registerCurrentDevice, stopDeviceHeartbeat, HEARTBEAT_MS } from './device';
