/** The notifications area's query keys, in one place. */
export const notificationKeys = {
  list: ['notifications', 'list'] as const,
  details: ['notifications', 'detail'] as const,
  detail: (id: string) => ['notifications', 'detail', id] as const,
};
