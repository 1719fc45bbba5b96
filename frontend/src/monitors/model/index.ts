export * from './types';
export * from './api';
export * from './derive';
export { buildQuery, wholeQuery } from './query';
export { keepStable } from './stable';
export { dayKey, dayLabel, groupByDay, type DayGroup } from './days';
