export type CommunityChannelId = 'wechat' | 'whatsapp';

export interface CommunityChannelView {
  id: CommunityChannelId;
  qrImageUrl?: string;
  actionUrl?: string;
}

const ORDER: readonly CommunityChannelId[] = ['wechat', 'whatsapp'];

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() !== '' ? value : undefined;
}

/** The channels to show, from the init-config's `community` settings. */
export function chooseCommunityChannels(settings: unknown): CommunityChannelView[] {
  if (!settings || typeof settings !== 'object') return [];
  const { enabled, channels } = settings as {
    enabled?: unknown;
    channels?: unknown;
  };
  if (enabled !== true || !Array.isArray(channels)) return [];
  const byId = new Map<string, Record<string, unknown>>();
  for (const entry of channels) {
    if (!entry || typeof entry !== 'object') continue;
    const id = (entry as { id?: unknown }).id;
    if (typeof id !== 'string' || id === '') continue;
    byId.set(id, entry as Record<string, unknown>);
  }
  const chosen: CommunityChannelView[] = [];
  for (const id of ORDER) {
    const entry = byId.get(id);
    if (!entry) continue;
    const qrImageUrl = text(entry.qrImageUrl);
    const actionUrl = text(entry.actionUrl);
    if (!qrImageUrl && !actionUrl) continue;
    chosen.push({
      id,
      ...(qrImageUrl ? { qrImageUrl } : {}),
      ...(actionUrl ? { actionUrl } : {}),
    });
  }
  return chosen;
}
