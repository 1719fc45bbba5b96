// Every address of the application in one place: the route table, links,
// redirects and the shell's navigation all build their addresses here, so a
// screen that moves is moved once.

const encode = encodeURIComponent;
const monitorBase = (id: string) => `/app/monitors/${encode(id)}`;

export const paths = {
  login: '/login',
  register: '/register',
  forgotPassword: '/forgot-password',
  impersonate: '/impersonate',
  terms: '/legal/terms',
  privacy: '/legal/privacy',

  /** The frame; every signed-in screen lives below it. */
  app: '/app',
  home: '/app/home',
  monitors: '/app/monitors',
  manageMonitors: '/app/monitors/manage',
  notifications: '/app/notifications',
  community: '/app/community',
  me: '/app/me',
  officialOnboarding: '/app/official-onboarding',

  notification: (notificationId: string) => `/app/notifications/${encode(notificationId)}`,
  /** The centre with one notification opened beside the list (the wide layout). */
  notificationInCentre: (notificationId: string) => `/app/notifications?n=${encode(notificationId)}`,

  /** The centre showing only the named notifications (the alerts held back by quiet hours). */
  notificationsOnly: (notificationIds: readonly string[]) =>
    `/app/notifications?only=${encode(notificationIds.join(','))}`,

  monitorOverview: (id: string) => `/app/monitors?monitor=${encode(id)}`,
  monitor: monitorBase,
  monitorSettings: (id: string) => `${monitorBase(id)}/settings`,
  developments(id: string, alertId?: string | null): string {
    const alert = alertId?.trim() ?? '';
    const base = `${monitorBase(id)}/developments`;
    return alert === '' ? base : `${base}?alertId=${encode(alert)}`;
  },
  decisions(id: string, filter?: string | null, alertId?: string | null): string {
    const fields: string[] = [];
    if (filter && filter !== 'all') fields.push(`filter=${encode(filter)}`);
    const alert = alertId?.trim() ?? '';
    if (alert !== '') fields.push(`alertId=${encode(alert)}`);
    const base = `${monitorBase(id)}/decisions`;
    return fields.length === 0 ? base : `${base}?${fields.join('&')}`;
  },
  evidence: (id: string) => `${monitorBase(id)}/evidence`,
} as const;

/** The frame's entries that land on the home page. */
export const HOME_PATHS: readonly string[] = [paths.app, `${paths.app}/`, paths.home];

/** Whether a path is a screen inside the frame. */
export function isFramePath(path: string): boolean {
  return path.startsWith(`${paths.app}/`);
}
