export { HomeBriefPage } from './HomeBriefPage';
export { prefetchHomeData } from './prefetch';
export { homeBoardQueryOptions, homeSummaryQueryOptions, homeTapeQueryOptions } from './queries';
