// Quiet hours of this machine: the settings with their span rule, the
// per-monitor "Always alert" list, and the gate the notification runtime asks.
export {
  ALL_DAYS,
  DEFAULT_QUIET_HOURS,
  WEEK_ORDER,
  isClockTime,
  parseQuietHours,
  quietSpanAt,
  sameQuietHours,
  validateQuietHours,
  type QuietHours,
  type QuietSpan,
  type Weekday,
} from './model';
export {
  ALWAYS_ALERT_KEY,
  QUIET_HOURS_KEY,
  QuietHoursRefused,
  alwaysAlertsFor,
  loadQuietHours,
  quietHoursStore,
  resetQuietHoursForTests,
  saveQuietHours,
  setAlwaysAlert,
  useQuietHours,
  type QuietHoursState,
} from './store';
export {
  LONGEST_CHECK_MS,
  SUMMARY_LINK_LIMIT,
  quietGate,
  setQuietClock,
  type QuietGateDeps,
  type SummaryNotification,
} from './gate';
