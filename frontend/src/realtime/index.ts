export {
  realtimeChannel,
  acceptedPayload,
  acceptedCreationEnded,
  CREATION_ENDED,
  connectionOptions,
  NAMESPACE,
  ENGINE_PATH,
  type RealtimeHandlers,
  type NotificationCreatedPayload,
  type CreationEndedPayload,
} from './channel';
export { registerCurrentDevice, stopDeviceHeartbeat, HEARTBEAT_MS } from './device';
