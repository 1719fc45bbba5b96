export * from './types';
export * from './api';
export * from './derive';
export { buildQuery, wholeQuery } from './query';
export { keepStable } from './stable';
export { dayKey, dayLabel, groupByDay, zonedClock, zonedParts, type DayGroup, type ZonedParts } from './days';
