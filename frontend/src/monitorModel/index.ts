export * from './types';
export * from './api';
export * from './derive';
export { buildQuery, wholeQuery } from './query';
export { keepStable } from './stable';
export { monitorKeys } from './keys';
export { dayKey, dayLabel, groupByDay, zonedClock, zonedParts, type DayGroup, type ZonedParts } from './days';
