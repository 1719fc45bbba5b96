import { serviceClient } from '@/api';
import type { NotificationRecord } from './model';

export interface NotificationPage {
  items: NotificationRecord[];
  total: number;
}

const path = (id: string) => `/notifications/${encodeURIComponent(id)}`;

export function listNotifications(page = 1, pageSize = 20, unreadOnly = false): Promise<NotificationPage> {
  const params: Record<string, string | number> = { page, pageSize };
  if (unreadOnly) params.unreadOnly = 'true';
  return serviceClient.get<NotificationPage>('/notifications', { params });
}

export function listUnreadNotifications(limit = 20): Promise<NotificationPage> {
  return listNotifications(1, limit, true);
}

export async function getUnreadNotificationCount(): Promise<number> {
  const answer = await serviceClient.get<{ count: number }>('/notifications/unread-count');
  return answer.count;
}

export function getNotification(id: string): Promise<NotificationRecord> {
  return serviceClient.get<NotificationRecord>(path(id));
}

export async function markNotificationRead(id: string): Promise<void> {
  await serviceClient.patch(`${path(id)}/read`);
}

export async function markAllNotificationsRead(): Promise<number> {
  const answer = await serviceClient.patch<{ modified: number }>('/notifications/read-all');
  return answer.modified;
}

export async function deleteNotification(id: string): Promise<void> {
  await serviceClient.delete(path(id));
}
