export const MAINLAND_TIME_ZONES: readonly string[] = [
  'Asia/Shanghai',
  'Asia/Urumqi',
  'Asia/Chongqing',
  'Asia/Harbin',
  'Asia/Kashgar',
  'PRC',
];

/**
 * The zone name exactly as the platform reports it: a device set to UTC must
 * not count as mainland just because the app's own default zone is Shanghai.
 */
export function reportedTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone ?? '';
  } catch {
    return '';
  }
}

export function isMainlandDevice(zone: string = reportedTimeZone()): boolean {
  return MAINLAND_TIME_ZONES.includes(zone);
}
